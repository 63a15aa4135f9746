// The parts the message dialogs share: a dark backdrop over the whole screen, a band across the
// screen's width filled with a named gradient, and the kit's labels, images and rounded buttons,
// and the sound of a press.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "lib/base.hpp"

namespace morvane::dialog {

// Black, over the whole screen, swallowing every touch; `onTap` runs on a tap (none: nothing).
std::shared_ptr<eng::Rect> backdrop(std::function<void()> onTap = nullptr);
// The band: `height` high, the screen's width, filled with the gradient `bg` in the direction `dir`,
// swallowing every touch; `onTap` runs on a tap (none: nothing).
std::shared_ptr<eng::Rect> band(double height, const std::string& bg, const std::string& dir,
                                std::function<void()> onTap = nullptr);
std::shared_ptr<eng::Text> line(const std::string& text, double size, eng::Color color = {1, 1, 1, 1});
// A picture of the resource directory at `w` × `h`.
std::shared_ptr<eng::DisplayObject> picture(const std::string& texture, double w, double h);
// A rounded text button; `onTap` runs on its release.
std::shared_ptr<eng::Group> button(const std::string& id, const std::string& text, std::function<void()> onTap);
// Scales a line down evenly to `maxWidth` when it is wider.
void fitWidth(eng::DisplayObject& object, double maxWidth);
// The back key of a notice: ends the app when `isBackExit`, else presses the notice's button. Consumed.
bool backKey(bool isBackExit, const std::function<void()>& press);
// Plays a sound of the manifest when the audio service is loaded.
void playSound(const std::string& name);
// Makes the sound "audio/<name>.mp3" known by its name (loaded when first played).
void declareSound(const std::string& name);

}  // namespace morvane::dialog
