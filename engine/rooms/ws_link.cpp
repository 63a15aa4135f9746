// The client's WebSocket link: Beast over an Asio context that only poll() runs.
#include "engine/rooms/client.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

namespace eng::rooms {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ws = beast::websocket;
using tcp = asio::ip::tcp;

// Runs as a chain of handlers: connect, handshake, then a read that starts the next read and
// writes that go one at a time. The handlers hold a plain `this`, which works because they run
// inside poll() or the destructor.
class WebSocketLink : public Link {
 public:
  WebSocketLink(const std::string& ip, int port, std::shared_ptr<Inbox> inbox, std::size_t frameBytes)
      : inbox_(std::move(inbox)), host_(ip + ":" + std::to_string(port)) {
    // A longer message fails the read, which ends the link.
    stream_.read_message_max(frameBytes);
    boost::system::error_code ec;
    const auto address = asio::ip::make_address(ip, ec);
    if (ec) {
      end();
      return;
    }
    stream_.next_layer().async_connect(tcp::endpoint(address, static_cast<unsigned short>(port)),
                                       [this](boost::system::error_code e) { onConnected(e); });
  }

  ~WebSocketLink() override {
    // Pending operations end aborted; running them out here keeps their handlers off freed members.
    boost::system::error_code ignored;
    stream_.next_layer().close(ignored);
    ended_ = true;
    io_.restart();
    io_.poll();
  }

  void send(std::string text) override {
    if (ended_) return;
    // Frames sent before the handshake is done wait here; its handler starts the first write.
    queue_.push_back(std::move(text));
    if (open_ && !writing_) writeNext();
  }

  void poll() override {
    // A context that ran out of work stays stopped, and poll() would then do nothing without the
    // restart.
    io_.restart();
    io_.poll();
  }

 private:
  void end() {
    // The first failure wins: the inbox gets one end marker, and handlers aborted by the close
    // return early.
    if (ended_) return;
    ended_ = true;
    inbox_->push_back({"", true});
    boost::system::error_code ignored;
    stream_.next_layer().close(ignored);
  }

  void onConnected(boost::system::error_code ec) {
    if (ended_) return;
    if (ec) return end();
    stream_.next_layer().set_option(tcp::no_delay(true), ec);
    stream_.async_handshake(host_, "/", [this](boost::system::error_code e) {
      if (ended_) return;
      if (e) return end();
      open_ = true;
      read();
      if (!queue_.empty()) writeNext();
    });
  }

  void read() {
    stream_.async_read(buffer_, [this](boost::system::error_code ec, std::size_t) {
      if (ended_) return;
      if (ec) return end();  // also a close frame from the service
      inbox_->push_back({beast::buffers_to_string(buffer_.data()), false});
      // A read appends to the buffer, so the next frame would otherwise begin with this one's
      // text.
      buffer_.consume(buffer_.size());
      read();
    });
  }

  void writeNext() {
    writing_ = true;
    stream_.text(true);
    // The write reads the queued string in place, so it is popped in the handler. Frames sent
    // meanwhile just join the queue, since the stream allows one write at a time.
    stream_.async_write(asio::buffer(queue_.front()), [this](boost::system::error_code ec, std::size_t) {
      writing_ = false;
      if (ended_) return;
      if (ec) return end();
      queue_.pop_front();
      if (!queue_.empty()) writeNext();
    });
  }

  // Declared before the stream, so that it is destroyed after it.
  asio::io_context io_{1};
  ws::stream<tcp::socket> stream_{io_};
  beast::flat_buffer buffer_;
  std::shared_ptr<Inbox> inbox_;
  std::string host_;
  std::deque<std::string> queue_;
  bool open_ = false, writing_ = false, ended_ = false;
};

}  // namespace

std::unique_ptr<Link> connectWebSocket(const std::string& ip, int port, std::shared_ptr<Inbox> inbox,
                                       std::size_t frameBytes) {
  return std::make_unique<WebSocketLink>(ip, port, std::move(inbox), frameBytes);
}

}  // namespace eng::rooms
