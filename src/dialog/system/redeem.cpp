// "dialog.system.redeem": the player types a code of the redeem service and claims what it holds:
// a gift, or a restore of a whole player record. "確定" (or the keyboard's submit) looks the code up
// and claims it; further presses are ignored until that ends, and every ending returns "確定" to
// its normal look and switches the busy indicator off. "取消" and a backdrop tap close; the back key
// is ignored.
#include "engine/services/native.hpp"
#include "lib/cowork.hpp"
#include "lib/dialogs.hpp"
#include "lib/i18n.hpp"
#include "src/dialog/entryCard.hpp"
#include "src/dialog/system/redeemClaim.hpp"
#include "src/dialog/system/systemScreens.hpp"

namespace morvane::dialog {

namespace {

constexpr double kButtonGap = 60;

struct RedeemState {
  std::shared_ptr<EntryCard> card = std::make_shared<EntryCard>();
  bool busy = false;  // a lookup or claim runs
};

// Ends a submission however it ends: "確定" back to normal, the busy indicator off.
struct SubmitGuard {
  std::shared_ptr<RedeemState> st;
  ~SubmitGuard() {
    st->busy = false;
    if (st->card->btnYes) st->card->btnYes->reset();
    eng::native().setActivityIndicator(false);
  }
};

void submit(const ScenePtr& scene, const std::shared_ptr<RedeemState>& st) {
  if (st->busy || st->card->answered || !st->card->entry) return;
  st->busy = true;
  std::weak_ptr<Scene> weak = scene;
  SYNC([weak, st] {
    SubmitGuard guard{st};
    EntryCard& card = *st->card;
    if (card.entry) card.entry->blur();
    eng::native().setActivityIndicator(true);
    const std::string typed = card.entry ? card.entry->text() : "";
    WAIT(10);
    const std::string code = redeemCode(typed);
    if (code.empty()) {
      alert(_("無效的兌換碼"));
      return;
    }
    WAIT(1000);
    const RedeemLookup found = getRedeem(code);
    if (found.result.isError) {
      alert(found.result.errorMsg);
      return;
    }
    const bool restore = contentType(found.content) == "recovery";
    const ClaimResult r = restore ? claimRestore(code, found.content, _("無效的兌換碼")) : claimGift(code, found.content);
    auto s = weak.lock();
    if (r.accepted && s) {
      card.answered = true;
      s->hide();
    }
    alert(r.message);
    if (r.accepted && restore) applyRestore(found.content);
  }, "[redeem] submit");
}

}  // namespace

ScenePtr makeRedeem() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  auto st = std::make_shared<RedeemState>();
  std::weak_ptr<Scene> weak = scene;
  // The card's buttons hold the dialog and its state weakly: the card is part of the state.
  const auto onSubmit = [weak, held = std::weak_ptr<RedeemState>(st)] {
    auto s = weak.lock();
    auto live = held.lock();
    if (s && live && s->lifecycle == SceneDef::shown) submit(s, live);
  };
  const auto cancel = cardCancel(scene, st->card);

  scene->on("beforeEnter", [st, onSubmit, cancel](Scene& s) {
    *st->card = buildEntryCard(s, {.title = _("請輸入兌換碼"), .hint = _("不區分英文大小寫"), .onBackdrop = cancel});
    cardButton(*st->card, "btnNo", _("取消"), -kButtonGap, cancel);
    st->card->btnYes = cardButton(*st->card, "btnYes", _("確定"), kButtonGap, onSubmit);
    st->busy = false;
  });
  scene->on("onEnter", [st, onSubmit](Scene& s) { enterEntryCard(s, *st->card, "", onSubmit); });
  scene->on("onExit", [st](Scene& s) { exitEntryCard(s, *st->card); });
  scene->on("onAndroidBack", [](Scene&) { return true; });
  return scene;
}

}  // namespace morvane::dialog
