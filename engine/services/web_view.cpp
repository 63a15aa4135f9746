#include "engine/services/web_view.hpp"

#include "engine/io/files.hpp"
#include "engine/services/native.hpp"

namespace eng {

namespace {

// The text of the page's <title> element, or "".
std::string htmlTitle(const std::string& html) {
  std::string lower(html);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto open = lower.find("<title");
  if (open == std::string::npos) return {};
  const auto start = lower.find('>', open);
  const auto end = lower.find("</title>", start);
  if (start == std::string::npos || end == std::string::npos) return {};
  return html.substr(start + 1, end - start - 1);
}

// The host part of a URL, which stands in for the title of a page we do not fetch.
std::string hostOf(const std::string& url) {
  auto start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  return url.substr(start, url.find_first_of("/?#", start) - start);
}

}  // namespace

WebViews& webViews() { return engine().service<WebViews>(); }

WebView::WebView(double x, double y, double w, double h, WebViewEvents events)
    : x_(x), y_(y), w_(w), h_(h), events_(std::move(events)) {
  const auto list = webViews().list_;
  list->views.push_back(this);
  ++list->version;
  registry_ = list;
}

WebView::~WebView() { unlist(); }

void WebView::shown() {
  if (auto list = registry_.lock()) ++list->version;
}

void WebView::unlist() {
  auto list = registry_.lock();
  if (!list) return;
  std::erase(list->views, this);
  ++list->version;
  registry_.reset();
}

std::string WebView::address() const { return withoutQuery(url_); }

void WebView::begin(const std::string& url, std::function<void()> complete) {
  stop();
  if (removed_) return;
  url_ = url;
  title_.clear();
  shown();
  if (events_.request) events_.request(url);
  // Reports on the next frame, as a page never loads inside the call that asks for it. The pump
  // removes itself; a stop, a newer load or the view's end leave it nothing to report.
  Engine& e = engine();
  const std::uint64_t generation = ++generation_;
  auto id = std::make_shared<ListenerId>(0);
  *id = e.addPump([this, &e, id, generation, complete = std::move(complete),
                   alive = std::weak_ptr<bool>(alive_)] {
    e.removePump(*id);
    if (!alive.lock() || generation != generation_) return;
    loading_ = false;
    complete();
  });
  loading_ = true;
}

void WebView::load(const std::string& url) {
  begin(url, [this, url] {
    title_ = hostOf(url);
    shown();
    if (events_.loaded) events_.loaded(url);
  });
}

void WebView::loadFile(const std::string& path) {
  const std::string url = "file://" + path;
  begin(url, [this, path, url] {
    const auto html = io::readAll(path);
    if (!html) {
      if (events_.error) events_.error(url, "The file could not be read");
      return;
    }
    title_ = htmlTitle(*html);
    shown();
    if (events_.loaded) events_.loaded(url);
  });
}

void WebView::stop() {
  ++generation_;
  loading_ = false;
}

void WebView::remove() {
  stop();
  removed_ = true;
  unlist();
}

bool WebView::openInBrowser() const { return !url_.empty() && native().openUrl(url_); }

}  // namespace eng
