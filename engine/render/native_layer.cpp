/*
 * Paints the live web views as simple pages and, over them, the topmost alert with its dimmed
 * background. Each draw starts by clearing alert_, then drawAlert records the panel and
 * drawButtons the button rectangles as they are painted. Hit testing with buttonAt works on such
 * rectangles, so what can be pressed matches what was last drawn. Text comes from the shared
 * layout cache, and clips keep it inside its box.
 */
#include "engine/render/native_layer.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/render/surface.hpp"
#include "engine/services/web_view.hpp"

namespace eng {

namespace {

const char* const kFont = "Droid Sans Fallback";
const char* const kBoldFont = "Droid Sans Fallback Bold";

// The alert: a light panel centred over a dim layer, kept kMargin inside the content area.
constexpr Color kDim{0, 0, 0, 0.4};
constexpr Color kPanel{0.96, 0.96, 0.97, 1};
constexpr Color kInk{0.08, 0.08, 0.10, 1};
constexpr Color kMessageInk{0.22, 0.22, 0.26, 1};
constexpr Color kHairline{0.78, 0.78, 0.80, 1};
constexpr Color kButtonInk{0.0, 0.45, 0.95, 1};
constexpr double kPanelWidth = 270, kMargin = 20, kPad = 18, kGap = 6, kRadius = 12;
constexpr double kButtonRow = 44, kLabelInset = 6;
constexpr double kTitleSize = 17, kMessageSize = 13, kLabelSize = 16;

// The web view stand-in: a white page with a header band that carries the title and the address.
constexpr Color kPage{1, 1, 1, 1};
constexpr Color kHeader{0.93, 0.93, 0.95, 1};
constexpr Color kAddressInk{0.40, 0.40, 0.45, 1};
constexpr Color kOutline{0.65, 0.65, 0.70, 1};
constexpr double kHeaderHeight = 44, kHeaderPad = 8, kHeaderTitleSize = 14, kAddressSize = 11;

void setColor(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void fillBox(cairo_t* cr, const Bounds& b, const Color& c) {
  setColor(cr, c);
  cairo_rectangle(cr, b.xMin, b.yMin, b.width(), b.height());
  cairo_fill(cr);
}

// Narrows the current clip and never widens it, so callers wrap it in cairo_save and
// cairo_restore.
void clipTo(cairo_t* cr, const Bounds& b) {
  cairo_rectangle(cr, b.xMin, b.yMin, b.width(), b.height());
  cairo_clip(cr);
}

// The save and restore keep the translation and colour from leaking into later drawing.
void drawLayout(cairo_t* cr, const TextLayout& text, Point at, const Color& c) {
  cairo_save(cr);
  setColor(cr, c);
  cairo_translate(cr, at.x, at.y);
  text.draw(cr);
  cairo_restore(cr);
}

// A page title or label on one line: line breaks become spaces.
std::string oneLine(std::string s) {
  std::replace_if(s.begin(), s.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
  return s;
}

}  // namespace

// Buttons count from 1, leaving 0 for a point on none of them. If two rectangles both contain the
// point, the earlier button wins.
int AlertLayout::buttonAt(Point p) const {
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].contains(p)) return static_cast<int>(i) + 1;
  return 0;
}

// A service that is not found adds 0.
std::uint64_t nativeLayerVersion() {
  const Engine& e = engine();
  const auto* alerts = e.findService<Native>();
  const auto* views = e.findService<WebViews>();
  // Both counters only grow, so their sum changes whenever either does.
  return (alerts ? alerts->alertsVersion() : 0) + (views ? views->version() : 0);
}

void NativeLayer::draw(cairo_t* cr, const Bounds& screen) {
  // Without this reset, rectangles of a dismissed alert would stay, and drawButtons, which
  // appends, would add a second set on every frame.
  alert_ = {};
  const Engine& e = engine();
  // Views are painted in list order, so a later one covers an earlier one, and the alert comes
  // last to lie above them all.
  if (const auto* views = e.findService<WebViews>())
    for (const WebView* view : views->live()) drawWebView(cr, *view);
  if (const auto* alerts = e.findService<Native>(); alerts && alerts->topAlert())
    drawAlert(cr, *alerts->topAlert(), screen);
}

void NativeLayer::drawWebView(cairo_t* cr, const WebView& view) {
  const Bounds box{view.x(), view.y(), view.x() + view.width(), view.y() + view.height()};
  if (box.width() <= 0 || box.height() <= 0) return;
  cairo_save(cr);
  clipTo(cr, box);
  fillBox(cr, box, kPage);
  // A view lower than the header band is all header: a height of 30 gives a band of 30, not 44.
  const Bounds header{box.xMin, box.yMin, box.xMax, box.yMin + std::min(kHeaderHeight, box.height())};
  fillBox(cr, header, kHeader);
  fillBox(cr, {header.xMin, header.yMax - 0.5, header.xMax, header.yMax}, kHairline);
  // This intersects with the box clip above; the restore after the texts lifts both.
  clipTo(cr, {header.xMin + kHeaderPad, header.yMin, header.xMax - kHeaderPad, header.yMax});
  const auto title = texts_.get({.text = oneLine(view.title()), .font = kBoldFont, .size = kHeaderTitleSize});
  const auto address = texts_.get({.text = oneLine(view.address()), .font = kFont, .size = kAddressSize});
  // Centres the two lines as one block: heights 17 and 13 in a band of 44 leave 7 above. Taller
  // text makes this offset negative and the clip cuts it at both edges.
  const double top = header.yMin + (header.height() - title->height() - address->height()) / 2;
  drawLayout(cr, *title, {header.xMin + kHeaderPad, top}, kInk);
  drawLayout(cr, *address, {header.xMin + kHeaderPad, top + title->height()}, kAddressInk);
  cairo_restore(cr);
  cairo_save(cr);  // the outline lies just inside the box
  setColor(cr, kOutline);
  cairo_set_line_width(cr, 1);
  // A stroke of width 1 spreads half a unit to each side of its path, so the inset of 0.5 puts its
  // outer edge exactly on the box.
  cairo_rectangle(cr, box.xMin + 0.5, box.yMin + 0.5, box.width() - 1, box.height() - 1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void NativeLayer::drawAlert(cairo_t* cr, const Alert& alert, const Bounds& screen) {
  // Paint fills whatever clip the caller has set, not just the given screen bounds.
  setColor(cr, kDim);
  cairo_paint(cr);

  // Title and message wrap to the panel; a message too long for the screen is cut at the bottom.
  const double width = std::max(0.0, std::min(kPanelWidth, screen.width() - 2 * kMargin));
  // A screen 320 wide gives the full panel of 270 and 234 for text; one 200 wide gives 160 and
  // 124. The floor of 1 keeps the wrap width positive when the padding uses up the panel.
  const double textWidth = std::max(1.0, width - 2 * kPad);
  std::shared_ptr<const TextLayout> title, message;
  if (!alert.title.empty())
    title = texts_.get({.text = alert.title, .font = kBoldFont, .size = kTitleSize, .wrapWidth = textWidth,
                        .align = TextAlign::Center});
  if (!alert.message.empty())
    message = texts_.get({.text = alert.message, .font = kFont, .size = kMessageSize, .wrapWidth = textWidth,
                          .align = TextAlign::Center});
  const double titleHeight = title ? title->height() : 0;
  // The gap counts only when there are two texts to separate.
  const double gap = title && message ? kGap : 0;
  const double row = alert.buttons.empty() ? 0 : kButtonRow;
  // What is left for the message once everything else has its height. On a screen 480 high with a
  // title of 20, a message and buttons, that is 480 - 40 - 36 - 20 - 6 - 44 = 334, and a message
  // filling it makes the panel 440 high, which keeps both margins.
  const double room = std::max(0.0, screen.height() - 2 * kMargin - 2 * kPad - titleHeight - gap - row);
  const double messageHeight = message ? std::min(message->height(), room) : 0;
  const double height = 2 * kPad + titleHeight + gap + messageHeight + row;

  const Point centre = screen.centre();
  const Bounds panel{centre.x - width / 2, centre.y - height / 2, centre.x + width / 2,
                     centre.y + height / 2};
  alert_.id = alert.id;
  alert_.panel = panel;
  cairo_save(cr);
  // The rounded clip stays on for the buttons too, so their square-cornered fills cannot spill
  // past the panel's corners.
  roundedRectPath(cr, panel, kRadius);
  cairo_clip(cr);
  fillBox(cr, panel, kPanel);
  // Centring happens inside the layouts, across textWidth, so both are placed by their left edge.
  const double textLeft = panel.xMin + kPad;
  if (title) drawLayout(cr, *title, {textLeft, panel.yMin + kPad}, kInk);
  if (message) {
    const double top = panel.yMin + kPad + titleHeight + gap;
    // A nested save confines the message clip, which would otherwise hide the button row below.
    cairo_save(cr);
    clipTo(cr, {panel.xMin, top, panel.xMax, top + messageHeight});
    drawLayout(cr, *message, {textLeft, top}, kMessageInk);
    cairo_restore(cr);
  }
  // The row is 0 for an alert without buttons, which also keeps drawButtons from dividing by zero.
  if (row > 0) drawButtons(cr, alert, {panel.xMin, panel.yMax - row, panel.xMax, panel.yMax});
  cairo_restore(cr);
}

// The buttons share the row evenly, hairlines above and between them.
void NativeLayer::drawButtons(cairo_t* cr, const Alert& alert, const Bounds& row) {
  fillBox(cr, {row.xMin, row.yMin, row.xMax, row.yMin + 0.5}, kHairline);
  const double each = row.width() / static_cast<double>(alert.buttons.size());
  for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
    const double left = row.xMin + each * static_cast<double>(i);
    const Bounds b{left, row.yMin, left + each, row.yMax};
    // Recorded in the order of alert.buttons, because buttonAt derives the button's number from
    // the position. The rectangles are in the coordinates used for drawing, so a tested point must
    // be too.
    alert_.buttons.push_back(b);
    if (i > 0) fillBox(cr, {b.xMin, b.yMin, b.xMin + 0.5, b.yMax}, kHairline);
    const auto label = texts_.get({.text = oneLine(alert.buttons[i]), .font = kFont, .size = kLabelSize});
    cairo_save(cr);
    clipTo(cr, {b.xMin + kLabelInset, b.yMin, b.xMax - kLabelInset, b.yMax});
    // Centred; a label too long for its button keeps its start in view.
    const Point centre = b.centre();
    // In a button from 0 to 135, a label 100 wide starts at 17.5. One 160 wide would start at
    // -12.5, so it is held at 6 and loses its end to the clip.
    const double start = std::max(b.xMin + kLabelInset, centre.x - label->width() / 2);
    drawLayout(cr, *label, {start, centre.y - label->height() / 2}, kButtonInk);
    cairo_restore(cr);
  }
}

}  // namespace eng
