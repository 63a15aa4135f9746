// `_AUDIO`: short sounds and one background music at a time, by name. Music changes crossfade over
// the three channels reserved at load; a music marked for release is unloaded once replaced.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/core/timer.hpp"

namespace morvane {

struct AudioPlayOptions {
  std::optional<double> volume = {};  // 1 for a sound, 0.5 for music
  std::optional<int> channel = {};    // sounds only; the first free one from 4 otherwise
  std::optional<int> loops = {};      // repeats after the first play; -1 endless (music default)
  std::optional<double> fadein = {};  // music: fade-in ms, 2000; the replaced music fades out 1000 less
  bool rewind = false;                // music: from the start
};

class AudioService {
 public:
  static constexpr double musicVolume = 0.5;
  static constexpr int musicChannels = 3;
  static constexpr double defaultFadeIn = 2000;

  // kind is "sound" or "music" everywhere; any other kind is a programming error.
  struct Switches {
    bool sound = true;
    bool music = true;
  };
  struct Paths {
    std::map<std::string, std::string> sound, music;
  };

  Switches enabled;
  Paths pathList;
  std::set<std::string> autoReleaseList;
  std::map<std::string, eng::audio::Sound> audioList;  // sounds and music share one name space
  std::map<std::string, int> channelList;              // music name -> channel it last started on
  std::optional<std::string> activeMusicName, prevMusicName;
  std::optional<int> activeMusicChannel, prevMusicChannel;
  eng::TimerHandle handleStopDelay;

  void setEnabled(const std::string& kind, bool on, double fadeMs = 0);
  // With preload: loads at once and returns the handle (no release flag kept). Else records the
  // path, and the name for release when asked.
  std::optional<eng::audio::Sound> setPath(const std::string& kind, const std::string& name,
                                           const std::string& path, bool preload = false, bool release = false);
  // The loaded handle of the name, whatever kind or path; else loads from the path given, the
  // recorded one or the name itself (relative paths in the resource directory). Nothing when the
  // file cannot be opened.
  std::optional<eng::audio::Sound> load(const std::string& kind, const std::string& name,
                                        const std::optional<std::string>& path = std::nullopt);
  void release(const std::string& name);
  void stopAllMusic(double fadeMs = 0);
  void startAllMusic(double fadeMs = 0);
  void play(const std::string& kind, const std::string& name, AudioPlayOptions options = {});

 private:
  void playMusic(const std::string& name, AudioPlayOptions options);
  void allMusicTo(double volume, double fadeMs);
};

// Loads the module: declares `_AUDIO` and reserves the music channels.
AudioService& loadAudioEx();
AudioService& AUDIO();
// `_AUDIO` when it is loaded, else null.
AudioService* findAUDIO();

}  // namespace morvane
