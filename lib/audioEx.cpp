/*
 * Plays short sounds and crossfaded music through the engine's channels and keeps the loaded
 * handles by name. Both kinds go through load, which stores a handle in audioList until release
 * disposes of it. Music rotates over channels 1 to 3, so playMusic tracks the active and the
 * previous name and channel, and a timer ends the replaced music once it has faded out.
 */
#include "lib/audioEx.hpp"

#include <algorithm>

#include "engine/io/files.hpp"
#include "lib/timing.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

bool isMusic(const std::string& kind) {
  if (kind == "music") return true;
  if (kind == "sound") return false;
  throw ProgrammingError("audioEx", "unknown kind: " + kind);
}

std::string resolve(const std::string& path) {
  return !path.empty() && path.front() == '/' ? path : eng::io::pathFor(path, eng::io::Dir::Resources);
}

}  // namespace

// Switching sound off affects later plays only. Music is turned down to 0 but not stopped, so
// switching it on again raises the volume of what is still playing.
void AudioService::setEnabled(const std::string& kind, bool on, double fadeMs) {
  if (!isMusic(kind)) {
    enabled.sound = on;
    return;
  }
  enabled.music = on;
  if (on) startAllMusic(fadeMs);
  else stopAllMusic(fadeMs);
}

// Recording a new path does not touch a handle already loaded under the name; load goes on
// returning that one.
std::optional<eng::audio::Sound> AudioService::setPath(const std::string& kind, const std::string& name,
                                                       const std::string& path, bool preload, bool release) {
  if (preload) return load(kind, name, path);
  (isMusic(kind) ? pathList.music : pathList.sound)[name] = path;
  if (release) autoReleaseList.insert(name);
  return std::nullopt;
}

std::optional<eng::audio::Sound> AudioService::load(const std::string& kind, const std::string& name,
                                                    const std::optional<std::string>& path) {
  if (auto it = audioList.find(name); it != audioList.end()) return it->second;
  const bool music = isMusic(kind);
  auto& paths = music ? pathList.music : pathList.sound;
  std::string file = name;
  if (path) file = *path;
  else if (auto p = paths.find(name); p != paths.end()) file = p->second;
  auto& audio = eng::audio::audio();
  const eng::audio::Sound s = music ? audio.openStream(resolve(file)) : audio.loadClip(resolve(file));
  if (!s) return std::nullopt;
  // Recorded only once the file has opened. The path outlasts release, so a later load by name
  // opens the same file.
  paths[name] = file;
  audioList[name] = s;
  return s;
}

void AudioService::release(const std::string& name) {
  // Cleared even if nothing is loaded under the name; otherwise playMusic would take the music for
  // still active and return at once.
  if (activeMusicName == name) {
    activeMusicName.reset();
    activeMusicChannel.reset();
  }
  auto it = audioList.find(name);
  if (it == audioList.end()) return;
  ps("[audioEx] release...", name);
  auto& audio = eng::audio::audio();
  if (auto ch = channelList.find(name); ch != channelList.end()) {
    audio.stop(ch->second);
    channelList.erase(ch);
  }
  audio.dispose(it->second);
  audioList.erase(it);
}

void AudioService::allMusicTo(double volume, double fadeMs) {
  auto& audio = eng::audio::audio();
  for (int ch = 1; ch <= musicChannels; ++ch) {
    if (fadeMs > 0) audio.fade(ch, fadeMs, volume);
    else audio.setVolume(volume, ch);
  }
}

void AudioService::stopAllMusic(double fadeMs) { allMusicTo(0, fadeMs); }

// With music switched off the target is 0, so this call cannot make it audible.
void AudioService::startAllMusic(double fadeMs) { allMusicTo(enabled.music ? musicVolume : 0, fadeMs); }

void AudioService::play(const std::string& kind, const std::string& name, AudioPlayOptions options) {
  if (name.empty()) return;
  if (isMusic(kind)) return playMusic(name, std::move(options));
  // Checked before load, so a sound that is switched off is not read from disk.
  if (!enabled.sound) return;
  const auto sound = load("sound", name);
  if (!sound) return;
  auto& audio = eng::audio::audio();
  // The search starts at channel 4, clear of the three for music. If none is free, the sound is
  // dropped.
  const std::optional<int> channel = options.channel ? options.channel : audio.firstFreeChannel(musicChannels + 1);
  if (!channel) return;
  audio.play(*sound, {.channel = *channel, .loops = options.loops.value_or(0), .volume = options.volume.value_or(1)});
}

void AudioService::playMusic(const std::string& name, AudioPlayOptions options) {
  // Asking for the active music changes nothing, so its options, rewind included, have no effect.
  if (activeMusicName == name) return;
  // Loaded before any state changes, so a file that cannot be opened leaves the current music
  // playing.
  const auto stream = load("music", name);
  if (!stream) return;
  const double fadein = options.fadein.value_or(defaultFadeIn);
  const int loops = options.loops.value_or(-1);
  // Music that is switched off still starts, at volume 0, so that setEnabled can bring it up
  // later.
  const double volume = enabled.music ? options.volume.value_or(musicVolume) : 0;
  auto& audio = eng::audio::audio();
  if (options.rewind) audio.rewind(*stream);

  // A fade-out still running ends now, so that at most two musics sound at a time.
  if (handleStopDelay) {
    timer::cancel(handleStopDelay);
    handleStopDelay.reset();
    if (prevMusicChannel) audio.stop(*prevMusicChannel);
  }
  if (activeMusicName) {
    prevMusicName = activeMusicName;
    prevMusicChannel = activeMusicChannel;
    // The default fade-in of 2000 gives a fade-out of 1000 ms; a fade-in of 500 would give -500
    // and is held at 0.
    const double fadeOut = std::max(0.0, fadein - 1000);
    if (prevMusicChannel) audio.fade(*prevMusicChannel, fadeOut, 0);
    // Resetting the handle marks the fade-out as finished, so the next change of music does not
    // try to cancel it.
    handleStopDelay = timer::delay(fadeOut, [this](const eng::TimerEvent&) {
      if (prevMusicChannel) eng::audio::audio().stop(*prevMusicChannel);
      handleStopDelay.reset();
      if (prevMusicName && autoReleaseList.contains(*prevMusicName)) release(*prevMusicName);
    });
  }
  // The order is 1, 2, 3, then 1 again, so the new music starts beside the one fading out. Without
  // an active channel it begins at 1.
  const int channel = activeMusicChannel == 1 ? 2 : activeMusicChannel == 2 ? 3 : 1;
  activeMusicName = name;
  audio.setVolume(volume, channel);
  audio.play(*stream, {.channel = channel, .loops = loops, .fadeInMs = static_cast<int>(fadein)});
  activeMusicChannel = channel;
  channelList[name] = channel;
}

AudioService& loadAudioEx() {
  ModuleLoad loading;
  eng::audio::audio().reserve(AudioService::musicChannels);
  return declareGlobal("_AUDIO", std::make_shared<AudioService>());
}

AudioService& AUDIO() { return singleton<AudioService>("_AUDIO"); }

AudioService* findAUDIO() {
  const std::any* v = globals().peek("_AUDIO");
  // The pointer form of any_cast gives null on a type mismatch, where the reference form would
  // throw.
  const auto* p = v ? std::any_cast<std::shared_ptr<AudioService>>(v) : nullptr;
  return p ? p->get() : nullptr;
}

}  // namespace morvane
