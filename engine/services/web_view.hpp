// The web view stand-in: a model of a page shown in a rectangle, with the page's title and address
// (the address shown without its query string, which may carry a token). It fetches nothing: a URL
// "loads" at the next frame, a local file loads when it can be read and reports an error otherwise.
// The renderer draws every live view above the game; "open in the browser" goes through
// Native::openUrl. The rectangle is in content units, top left 0, 0, as a native view is placed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace eng {

struct WebViewEvents {
  std::function<void(const std::string& url)> request{};  // a page is asked for
  std::function<void(const std::string& url)> loaded{};
  std::function<void(const std::string& url, const std::string& error)> error{};
};

class WebView;

// The live (made and not removed) web views of one engine, oldest first, and a counter bumped
// whenever one appears, goes or changes what it shows.
class WebViews {
 public:
  explicit WebViews(Engine&) {}
  const std::vector<const WebView*>& live() const { return list_->views; }
  std::uint64_t version() const { return list_->version; }

 private:
  friend class WebView;
  struct List {
    std::vector<const WebView*> views;
    std::uint64_t version = 0;
  };
  std::shared_ptr<List> list_ = std::make_shared<List>();  // a view may outlive its engine
};

WebViews& webViews();

class WebView {
 public:
  WebView(double x, double y, double w, double h, WebViewEvents events = {});
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;
  ~WebView();

  void load(const std::string& url);
  void loadFile(const std::string& path);  // full path of an HTML file
  void stop();                             // a pending load reports nothing
  void remove();                           // no events afterwards
  bool openInBrowser() const;

  const std::string& title() const { return title_; }
  std::string address() const;  // without the query string
  bool isLoading() const { return loading_; }
  bool isRemoved() const { return removed_; }
  double x() const { return x_; }
  double y() const { return y_; }
  double width() const { return w_; }
  double height() const { return h_; }

 private:
  void begin(const std::string& url, std::function<void()> complete);
  void shown();   // what the view shows changed
  void unlist();  // leaves the live views

  std::weak_ptr<WebViews::List> registry_;

  double x_, y_, w_, h_;
  WebViewEvents events_;
  std::string url_;
  std::string title_;
  bool removed_ = false;
  bool loading_ = false;
  std::uint64_t generation_ = 0;  // of the latest load; older pending loads stay silent
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace eng
