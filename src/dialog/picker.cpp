// The option picker shared by "dialog.options" and "dialog.options2": the panel (gradient, inner
// frame, title, scroll view of rows), its entry and exit, and the row touches. The picker counts as
// shown at once, so rows take taps while the panel still fades in.
#include <algorithm>

#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/text/utf8.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/band_dialog.hpp"
#include "src/dialog/options.hpp"
#include "src/dialog/panel.hpp"

namespace morvane::dialog {

namespace {

constexpr double kMinWidth = 180, kMaxShare = 0.7;
const HighlightOptions kRowHighlight{.corner = 3, .fillColor = ColorValue{0.9, 0.9, 0.8, 0.2}, .index = 2};

// Measuring in pickerSize and drawing in drawRow both use this size, so a change here moves the
// panel and its text together.
double rowFontSize(const PickerOptions& o) { return o.fontSize.value_or(getFontSize() + 3); }

std::string rowText(const Json& row) {
  return row.is_object() && row.contains("text") && row["text"].is_string() ? row["text"].get<std::string>() : "";
}

// True for an empty string as well, so a row with an empty text counts as a text row and its `ui`
// is not drawn.
bool hasText(const Json& row) { return row.is_object() && row.contains("text") && row["text"].is_string(); }

// The display objects that one picker's handlers share: beforeEnter fills them through
// buildPicker, and onEnter and onExit animate them, so they are null until beforeEnter has run.
struct PickerParts {
  std::shared_ptr<eng::Rect> bg;
  std::shared_ptr<eng::Group> dialog;
  std::shared_ptr<ScrollView> scrollView;
};

// Only keys that are present and convert to a number are taken: {top: 8} over the default margin
// 3, 5, 5, 5 gives 8, 5, 5, 5.
void mergeMargin(LayoutMargin& m, const Json& d) {
  if (!d.is_object()) return;
  for (auto [key, slot] : {std::pair{"top", &m.top}, std::pair{"right", &m.right}, std::pair{"bottom", &m.bottom},
                           std::pair{"left", &m.left}})
    if (auto n = d.contains(key) ? toNumber(d[key]) : std::nullopt) *slot = *n;
}

void mergePadding(LayoutPadding& p, const Json& d) {
  if (!d.is_object()) return;
  for (auto [key, slot] : {std::pair{"x", &p.x}, std::pair{"y", &p.y}})
    if (auto n = d.contains(key) ? toNumber(d[key]) : std::nullopt) *slot = *n;
}

// A value that does not convert to a number leaves `into` as the typed record set it, so a bad
// `data` key cannot clear a given size.
void takeOptionalNumber(const Json& d, const char* key, std::optional<double>& into) {
  if (!d.contains(key)) return;
  if (auto n = toNumber(d[key])) into = *n;
}

// One row: a rounded rectangle 4 lower than the row in the row's colour, and on it the text, or
// else the row's UI description. Touches go to the scroll view, which decides what they were.
eng::DisplayPtr drawRow(ScrollView& view, const PickerOptions& o, const LayoutItem& item, const Json& row) {
  auto group = std::make_shared<eng::Group>();
  // rowRecordOf reads the row's number back from this id, so the prefix and the counting from 1
  // must match on both sides.
  group->setId("row" + item.id.dump());
  auto face = std::make_shared<eng::RoundedRect>(item.width, item.height - 4, 3);
  // The row's own colour goes before the picker's; a colour that cannot be resolved ends as the
  // faint black on the next line.
  const ColorValue fill = row.is_object() && row.contains("bg") ? ColorValue(row["bg"]) : o.itemBg;
  face->setFillColor(engColorOf(fill).value_or(eng::Color{0, 0, 0, 0.1}));
  face->setStroke({1, 1, 1, 0.2}, 1);
  face->setId("face");
  group->insert(face);
  if (hasText(row)) {
    const ColorValue color = row.contains("color") ? ColorValue(row["color"]) : o.itemColor;
    auto text = LABEL({.text = _(rowText(row)), .fontSize = rowFontSize(o), .color = color, .set = {.parent = nullptr}});
    text->setId("text");
    group->insert(text);
  } else if (row.is_object() && row.contains("ui")) {
    toui(group.get(), row["ui"]);
  }
  set(group, {.x = item.x, .y = item.y, .parent = &view});
  group->addListener("touch", view.rowListener());
  return group;
}

// The row record behind a drawn row ("row3" is the third).
Json* rowRecordOf(PickerOptions& o, const eng::DisplayObject& row) {
  const std::string id = row.id();
  if (id.rfind("row", 0) != 0) return nullptr;
  // An id without digits after "row" parses as 0 and is turned away by the range check below, as
  // is a number past the end of the list; "row3" gives 3 and so element 2.
  const std::size_t index = std::strtoul(id.c_str() + 3, nullptr, 10);
  if (index < 1 || !o.list->is_array() || index > o.list->size()) return nullptr;
  // Points into the shared list itself, so the callback can change the caller's record; adding or
  // removing rows may leave the pointer dangling.
  return &(*o.list)[index - 1];
}

// Builds from back to front, since later insertions lie on top: backdrop, panel, inner frame,
// title, then the scroll view with its rows. It needs the merged options in the scene and leaves
// the moving parts in `parts` for the entry and exit.
void buildPicker(PickerScene& s, PickerParts& parts, PickerKind kind) {
  PickerOptions& o = s.options;
  const PickerSize size = pickerSize(o);
  const bool titled = !o.title.empty();
  // The closure ends up in the backdrop, which sits in the scene; a strong pointer here would make
  // the scene keep itself alive.
  std::weak_ptr<Scene> weak = s.self();
  auto close = [weak] {
    if (auto live = weak.lock()) live->hide();
  };

  parts.bg = backdrop(close);
  parts.bg->setAlpha(0.1);
  s.insert(parts.bg);

  auto dialog = std::make_shared<eng::Group>();
  dialog->setId("dialog");
  auto panel = std::make_shared<eng::RoundedRect>(size.width, size.height, 6);
  panel->setId("bg");
  fillGradient(*panel, o.bg.value_or(kind == PickerKind::options2 ? "blue_red_1" : "blue_4"), o.bgDir);
  panel->setStroke({1, 1, 1, 0.6}, 1);
  // Without these two listeners a tap on the panel beside the rows would fall through to the
  // backdrop and close the picker.
  panel->addListener("touch", [](eng::Event&) { return true; });
  panel->addListener("tap", [](eng::Event&) { return true; });
  dialog->insert(panel);

  // Positions count from the panel's centre. With a title and a height of 200 the frame is 170
  // high and centred at 13, so it runs from -72 to 98: 28 units stay free above for the title and
  // 2 below. Without a title 2 stay free on each side.
  const double frameW = size.width - 4, frameH = size.height - (titled ? 30 : 4), frameY = titled ? 13 : 0;
  auto border = std::make_shared<eng::RoundedRect>(frameW, frameH, 4);
  border->setId("border");
  border->setFillColor({0, 0, 0, 0.2});
  border->setStroke({1, 1, 1, 0.2}, 1);
  border->setY(frameY);
  dialog->insert(border);

  // The title object exists even when there is no title and is then only hidden, so the tree has
  // the same shape in both cases.
  auto title = line(_(o.title), 15, {1, 1, 0.8, 1});
  title->setId("title");
  title->setY(-size.height / 2 + 13);
  fitWidth(*title, size.width - 10);
  title->setVisible(titled);
  dialog->insert(title);
  s.insert(dialog);
  parts.dialog = dialog;

  auto view = SCROLLVIEW(ScrollViewOptions{.parent = dialog.get(),
                                           .scene = s.self(),
                                           .id = "scrollView",
                                           .x = 0,
                                           .y = frameY,
                                           .width = frameW - 6,
                                           .height = frameH - 6,
                                           .showScrollbar = true});
  parts.scrollView = view;
  // The row handlers hold the scene by plain pointer; they belong to a view inside it and must not
  // be called once the scene is gone.
  auto* picker = &s;
  view->onTouchStart = [picker](const RowEvent& e) {
    if (auto* row = dynamic_cast<eng::Group*>(e.target.get())) picker->showHighlight(*row, kRowHighlight);
  };
  view->onTouchCancel = [picker](const RowEvent&) { picker->hideHighlight(); };
  view->onTouchEnd = [picker](const RowEvent& e) {
    // Once the picker starts to close it is no longer in the shown state, so a second tap during
    // the fade cannot select again.
    if (picker->lifecycle != SceneDef::shown || !e.target) return;
    Json* row = rowRecordOf(picker->options, *e.target);
    if (!row) return;
    playSound("click_2");
    // With a callback the picker does not close itself: the callback has to call hide, or may
    // leave the picker open.
    if (picker->options.onSelected) return picker->options.onSelected(*picker, *row);
    picker->hide();
  };

  // Must stay in step with the row heights that pickerSize counts, or the panel no longer fits its
  // rows.
  const double rowH = rowFontSize(o) + 22;
  drawGrid(LayoutOptions{.data = *o.list,
                         .parent = view.get(),
                         .height = rowH,
                         .col = 1,
                         .padding = o.padding,
                         .margin = o.margin,
                         .onDrawBottom =
                             [&view](const LayoutBlock& b) {
                               // A blank line closes the list.
                               auto blank = std::make_shared<eng::Rect>(b.width, b.height);
                               blank->setVisible(false);
                               set(blank, {.x = b.x, .y = b.y, .parent = view.get()});
                             },
                         .onDrawItem = [&](const LayoutItem& item) -> LayoutDrawn {
                           auto row = drawRow(*view, o, item, item.data);
                           // The values are compared as JSON, so the number 1 matches 1.0 but not
                           // the string "1". Rows without a `value` are never highlighted here.
                           if (item.data.is_object() && item.data.contains("value") && item.data["value"] == o.value)
                             s.showHighlight(*std::static_pointer_cast<eng::Group>(row), kRowHighlight);
                           // Every row keeps the row height; its face is 4 lower than the row.
                           LayoutDrawn drawn = row;
                           drawn.height = rowH;
                           return drawn;
                         }});
}

}  // namespace

// With font size 15 and three rows the height is 3 * 38 + 15 = 129 without a title and 3 * 37 + 43
// = 154 with one. An empty list still gives 15 or 43.
PickerSize pickerSize(const PickerOptions& o) {
  const double fs = rowFontSize(o);
  const double rows = o.list->is_array() ? static_cast<double>(o.list->size()) : 0;
  double height = o.height.value_or(o.title.empty() ? rows * (fs + 23) + 15 : rows * (fs + 22) + 43);
  // The cap holds for a height given by the caller too; rows that do not fit are reached by
  // scrolling.
  height = std::min(height, kMaxShare * H());
  double width = 0;
  if (o.width) {
    width = *o.width;
  } else {
    double widest = 0;
    if (o.list->is_array())
      for (const Json& row : *o.list)
        if (hasText(row)) widest = std::max(widest, static_cast<double>(eng::utf8::length(rowText(row))) * fs);
    // Each character counts as one full font size: ten characters at size 15 give 150 + 40 = 190.
    width = widest + 40;
  }
  // The minimum is applied last and so wins over the screen share: on a screen 200 wide the share
  // allows 140, but the panel is 180.
  width = std::max(std::min(width, kMaxShare * W()), kMinWidth);
  return {width, height};
}

PickerOptions mergePickerOptions(const SceneParams& params) {
  PickerOptions o = typedOptions<PickerOptions>(params);
  // The code that follows dereferences the list without a check, so a null list from the caller
  // becomes an empty one.
  if (!o.list) o.list = std::make_shared<Json>(Json::array());
  const Json& d = params.data;
  if (!d.is_object()) return o;
  // A list from `data` goes into a new object; writing through the old pointer would overwrite the
  // list of the caller's typed record.
  if (d.contains("list") && d["list"].is_array()) o.list = std::make_shared<Json>(d["list"]);
  if (d.contains("value")) o.value = d["value"];
  takeText(d, "title", o.title);
  takeOptionalNumber(d, "fontSize", o.fontSize);
  if (d.contains("margin")) mergeMargin(o.margin, d["margin"]);
  if (d.contains("padding")) mergePadding(o.padding, d["padding"]);
  takeOptionalNumber(d, "height", o.height);
  takeOptionalNumber(d, "width", o.width);
  if (d.contains("itemBg")) o.itemBg = ColorValue(d["itemBg"]);
  if (d.contains("itemColor")) o.itemColor = ColorValue(d["itemColor"]);
  if (d.contains("bg") && d["bg"].is_string()) o.bg = d["bg"].get<std::string>();
  takeText(d, "bgDir", o.bgDir);
  takeNumber(d, "y", o.y);
  takeBool(d, "isHideNoAnimation", o.isHideNoAnimation);
  return o;
}

// Makes the scene and its handlers only; the panel is built in beforeEnter, when the parameters
// are known. The handlers share `parts`, which lives as long as they do.
ScenePtr makePicker(PickerKind kind) {
  auto scene = storyboard().newScene<PickerScene>();
  scene->isAutoRemove = true;
  auto parts = std::make_shared<PickerParts>();
  declareSound("click_2");

  scene->on("beforeEnter", [parts, kind](Scene& s, const SceneParams& p) {
    auto& picker = static_cast<PickerScene&>(s);
    picker.options = mergePickerOptions(p);
    // The second picker ignores these two options, whatever the caller passed.
    if (kind == PickerKind::options2) {
      picker.options.y = -30;
      picker.options.isHideNoAnimation = false;
    }
    // onExit looks at the scene's flag and not at the option, so the value has to be copied before
    // the picker can close.
    picker.isHideNoAnimation = picker.options.isHideNoAnimation;
    buildPicker(picker, *parts, kind);
  });

  scene->on("onEnter", [parts, kind](Scene& s) {
    const double y = static_cast<PickerScene&>(s).options.y;
    // The dimming goes from the 0.1 set while building to 0.5 and outlasts the panel's 300 ms
    // entry by 200 ms.
    s.transition(parts->bg, {.alpha = 0.5, .time = 500});
    parts->dialog->setAlpha(0);
    // Rows take taps from the first frame, while the panel is still transparent.
    parts->dialog->setHitTestable(true);
    parts->scrollView->wakeup();
    // On a screen 320 high the second picker starts at 160 and rises to -30; the first starts at
    // its final y and only fades in.
    parts->dialog->setY(kind == PickerKind::options2 ? H() / 2 : y);
    s.transition(parts->dialog, {.y = y, .alpha = 1, .time = 300, .easing = eng::easing::outQuad});
  });

  scene->on("onExit", [parts, kind](Scene& s) {
    auto& picker = static_cast<PickerScene&>(s);
    // The caller's onExit replaces the clearing of the top scene's highlight, so a caller that
    // sets it has to clear that highlight itself if it wants it gone.
    const auto done = [&picker] {
      if (picker.options.onExit) picker.options.onExit(picker);
      else picker.board().hideTopSceneHighlight();
    };
    // Skips the fades and both waits, so the callback runs at once.
    if (kind == PickerKind::options && picker.isHideNoAnimation) return done();
    s.transition(parts->dialog, {.alpha = 0, .time = 200});
    s.transition(parts->bg, {.alpha = 0, .time = 200});
    // The callback waits until both fades are over; the exit then lasts another 100 ms, 300 in
    // all.
    WAIT(200);
    done();
    WAIT(100);
  });

  scene->on("onAndroidBack", [](Scene& s) {
    s.hide();
    return true;
  });
  return scene;
}

}  // namespace morvane::dialog
