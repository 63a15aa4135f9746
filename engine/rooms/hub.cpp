/*
 * Links clients straight to a room core in the same process, with test controls on the way. What a
 * client sends enters the core at once; what the core sends back passes through the link's shared
 * state, which puts it in the inbox, holds it for a delay or discards it. Held frames move on when
 * the client polls its link. Links keep a plain reference to the core, so the hub must outlive
 * them.
 */
#include "engine/rooms/hub.hpp"

#include <deque>
#include <utility>

namespace eng::rooms {

namespace {

// What one link receives: frames go to the inbox at once, or wait their client's delay in order.
struct LinkState {
  std::weak_ptr<Inbox> inbox;
  std::shared_ptr<HubControls> controls;
  std::string uid;  // "" until the connection signs in
  std::deque<std::pair<double, Incoming>> held;

  void arrive(Incoming in) {
    if (controls->isDropped(uid)) return;
    const double delay = controls->delayOf(uid);
    // Once a frame is held, later ones queue behind it even without a delay of their own: after
    // one held at 1000 ms for 50 ms, an undelayed one also leaves at 1050.
    if (delay <= 0 && held.empty()) return push(std::move(in));
    held.emplace_back(controls->nowMs() + delay, std::move(in));
  }
  void release() {
    if (controls->isDropped(uid)) return held.clear();
    const double now = controls->nowMs();
    while (!held.empty() && held.front().first <= now + 1e-9) {
      push(std::move(held.front().second));
      held.pop_front();
    }
  }
  void push(Incoming in) {
    if (auto box = inbox.lock()) box->push_back(std::move(in));
  }
};

class HubLink : public Link {
 public:
  HubLink(Core& core, std::shared_ptr<Inbox> inbox, std::shared_ptr<HubControls> controls)
      : core_(core), inbox_(std::move(inbox)), state_(std::make_shared<LinkState>()) {
    state_->inbox = inbox_;
    state_->controls = std::move(controls);
  }
  ~HubLink() override {
    if (*open_) core_.closed(id_);  // the socket just goes away
  }
  void start(bool refused) {
    if (refused) {
      inbox_->push_back({"", true});
      return;
    }
    id_ = core_.open([state = state_](const Frame& f) { state->arrive({*f, false}); },
                     [state = state_, open = open_] {
                       *open = false;
                       // The end travels like a frame: it comes after held ones, and a dropped
                       // client does not hear of it.
                       state->arrive({"", true});
                     });
    *open_ = id_ != 0;
    if (!id_) inbox_->push_back({"", true});
  }
  void send(std::string text) override {
    // The uid is learnt before the core sees the message, so delay and drop already apply to the
    // answer. A failed parse gives a value that is no object.
    if (state_->uid.empty() && text.find("\"connect\"") != std::string::npos) {
      const Json msg = Json::parse(text, nullptr, false);
      if (msg.is_object() && msg.value("op", Json()) == "connect" && msg.value("uid", Json()).is_string())
        state_->uid = msg["uid"].get<std::string>();
    }
    if (state_->controls->isDropped(state_->uid)) return;
    if (state_->controls->observer && !state_->uid.empty()) state_->controls->observer(state_->uid, text);
    if (*open_) core_.receive(id_, text);
  }
  void poll() override { state_->release(); }

 private:
  Core& core_;
  std::shared_ptr<Inbox> inbox_;
  std::shared_ptr<LinkState> state_;
  std::shared_ptr<bool> open_ = std::make_shared<bool>(false);
  SessionId id_ = 0;
};

std::shared_ptr<HubControls> controlsFor(const CoreOptions& options) {
  auto c = std::make_shared<HubControls>();
  c->clock = options.clock;
  return c;
}

}  // namespace

// controls_ is declared before core_, so the clock is copied before the options are moved away.
Hub::Hub(CoreOptions options, Engine* engine)
    : controls_(controlsFor(options)), core_(std::move(options)), engine_(engine) {
  if (engine_) pumpId_ = engine_->addPump([this] { core_.tick(); });
}

Hub::~Hub() {
  if (engine_) engine_->removePump(pumpId_);
}

std::unique_ptr<Link> Hub::attach(std::shared_ptr<Inbox> inbox) {
  auto link = std::make_unique<HubLink>(core_, std::move(inbox), controls_);
  link->start(controls_->refuseUntil >= 0 && controls_->nowMs() < controls_->refuseUntil * 1000);
  return link;
}

}  // namespace eng::rooms
