// Sound: clips (loaded whole) and streams played on numbered channels, with per-channel volume,
// fades and reserved channels. Channels count from 1. Two back ends: SDL2_mixer and a null back end
// that plays nothing and records every call (tests). A file that is missing or does not decode
// gives no sound; when no audio device opens, the null back end takes over and the game goes on.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace eng::audio {

// A loaded sound; 0 is none.
struct Sound {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const Sound&) const = default;
};

struct PlayOptions {
  int channel = 0;      // 0: the first free channel that is not reserved
  int loops = 0;        // repeats after the first play; -1 for ever
  int fadeInMs = 0;     // fades in from silence up to the channel's volume
  std::optional<double> volume{};  // sets the channel's volume (0..1) before playing
};

// What a back end does; channels count from 1 here too.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::string name() const = 0;
  virtual int channelCount() const = 0;
  // A back-end token for the decoded file, or nothing.
  virtual std::optional<std::uintptr_t> load(const std::string& path, bool stream) = 0;
  virtual void free(std::uintptr_t token) = 0;
  virtual bool play(std::uintptr_t token, int channel, int loops, int fadeInMs) = 0;
  virtual void stop(int channel) = 0;
  virtual void rewind(std::uintptr_t token) = 0;
  virtual void setVolume(int channel, double volume) = 0;
  virtual double volume(int channel) const = 0;
  // Moves the channel's volume to `volume` over `ms`, the sound going on.
  virtual void fade(int channel, double ms, double volume) = 0;
  virtual bool isPlaying(int channel) const = 0;
  virtual void update(double nowMs) = 0;  // once a frame
};

// One recorded call of the null back end.
struct Call {
  std::string op{};      // "load", "free", "play", "stop", "rewind", "setVolume", "fade"
  int channel = 0;
  int loops = 0;
  double ms = 0;       // fade-in or fade time
  double volume = 0;
  std::string path{};    // load
  bool operator==(const Call&) const = default;
};

class NullBackend : public Backend {
 public:
  explicit NullBackend(int channels = 32) : channels_(channels) { calls_.reserve(2 * kKeptCalls); }
  std::string name() const override { return "null"; }
  int channelCount() const override { return channels_; }
  // Any file that exists loads; nothing is decoded.
  std::optional<std::uintptr_t> load(const std::string& path, bool stream) override;
  void free(std::uintptr_t token) override;
  bool play(std::uintptr_t token, int channel, int loops, int fadeInMs) override;
  void stop(int channel) override;
  void rewind(std::uintptr_t token) override;
  void setVolume(int channel, double volume) override;
  double volume(int channel) const override;
  void fade(int channel, double ms, double volume) override;
  bool isPlaying(int channel) const override { return playing_.count(channel) > 0; }
  void update(double) override {}

  // The latest calls, oldest first. The record keeps at least the last kKeptCalls, in a buffer
  // reserved once: a long run (the whole self-check list) would otherwise grow it without end.
  static constexpr std::size_t kKeptCalls = 1024;
  const std::vector<Call>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  // A playing sound that is not endless ends when the test says so.
  void finish(int channel) { playing_.erase(channel); }

 private:
  void record(Call c);
  int channels_;
  std::vector<Call> calls_;
  std::set<int> playing_;
  std::map<int, double> volumes_;
  std::uintptr_t lastToken_ = 0;
};

// SDL2_mixer; nothing when no audio device opens (SDL_AUDIODRIVER=dummy opens a silent one).
std::unique_ptr<Backend> openSdlBackend(int channels = 32);

class Audio {
 public:
  // Registers a stepper that moves the back end's fades on every frame of `engine`; it does nothing
  // once this object is gone, so an Audio may end before its engine.
  Audio(Engine& engine, std::unique_ptr<Backend> backend);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  Backend& backend() { return *backend_; }

  Sound loadClip(const std::string& path);
  Sound openStream(const std::string& path);
  void dispose(Sound s);  // stops the channels playing it

  // The channel it plays on, or nothing (no sound, no free channel, the back end refused).
  std::optional<int> play(Sound s, const PlayOptions& opts = {});
  void stop(int channel);
  void rewind(Sound s);
  void setVolume(double volume, int channel);
  double volume(int channel) const;
  void fade(int channel, double ms, double volume);

  // Channels 1..count are kept out of the automatic choice.
  void reserve(int count) { reserved_ = std::max(0, count); }
  int reserved() const { return reserved_; }
  // The first channel from `from` on that is neither reserved nor playing.
  std::optional<int> firstFreeChannel(int from = 1) const;
  bool isPlaying(int channel) const;

 private:
  struct Loaded {
    std::uintptr_t token;
    std::set<int> channels;  // where it was played
  };
  Sound add(std::optional<std::uintptr_t> token);
  bool validChannel(int channel) const { return channel >= 1 && channel <= backend_->channelCount(); }

  std::unique_ptr<Backend> backend_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::map<std::uint32_t, Loaded> sounds_;
  std::uint32_t lastId_ = 0;
  int reserved_ = 0;
};

// The current engine's audio: SDL2_mixer when it opens, else the null back end.
Audio& audio();
// Gives the current engine an audio service over the given back end (tests: a NullBackend).
Audio& installAudio(std::unique_ptr<Backend> backend);

}  // namespace eng::audio
