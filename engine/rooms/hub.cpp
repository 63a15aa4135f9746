#include "engine/rooms/hub.hpp"

namespace eng::rooms {

namespace {

class HubLink : public Link {
 public:
  HubLink(Core& core, std::shared_ptr<Inbox> inbox) : core_(core), inbox_(std::move(inbox)) {}
  ~HubLink() override {
    if (*open_) core_.closed(id_);  // the socket just goes away
  }
  void start() {
    std::weak_ptr<Inbox> inbox = inbox_;
    id_ = core_.open(
        [inbox](const Frame& f) {
          if (auto in = inbox.lock()) in->push_back({*f, false});
        },
        [inbox, open = open_] {
          *open = false;
          if (auto in = inbox.lock()) in->push_back({"", true});
        });
    *open_ = id_ != 0;
    if (!id_) inbox_->push_back({"", true});
  }
  void send(std::string text) override {
    if (*open_) core_.receive(id_, text);
  }
  void poll() override {}

 private:
  Core& core_;
  std::shared_ptr<Inbox> inbox_;
  std::shared_ptr<bool> open_ = std::make_shared<bool>(false);
  SessionId id_ = 0;
};

}  // namespace

Hub::Hub(CoreOptions options, Engine* engine) : core_(std::move(options)), engine_(engine) {
  if (engine_) pumpId_ = engine_->addPump([this] { core_.tick(); });
}

Hub::~Hub() {
  if (engine_) engine_->removePump(pumpId_);
}

std::unique_ptr<Link> Hub::attach(std::shared_ptr<Inbox> inbox) {
  auto link = std::make_unique<HubLink>(core_, std::move(inbox));
  link->start();
  return link;
}

}  // namespace eng::rooms
