// The SDL2_mixer back end. Streams are decoded whole like clips: the mixer plays only one music
// stream at a time, and music crossfades need two playing at once on their own channels. Fades to
// any volume are ours, stepped once a frame on the frame clock.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cstdio>
#include <map>

#include "engine/audio/audio.hpp"

namespace eng::audio {

namespace {

class SdlBackend : public Backend {
 public:
  explicit SdlBackend(int channels) : channels_(Mix_AllocateChannels(channels)) {}
  ~SdlBackend() override {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  std::string name() const override { return "sdl2_mixer"; }
  int channelCount() const override { return channels_; }

  std::optional<std::uintptr_t> load(const std::string& path, bool) override {
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) return std::nullopt;
    return reinterpret_cast<std::uintptr_t>(chunk);
  }
  void free(std::uintptr_t token) override { Mix_FreeChunk(chunk(token)); }

  bool play(std::uintptr_t token, int channel, int loops, int fadeInMs) override {
    fades_.erase(channel);
    const int r = fadeInMs > 0 ? Mix_FadeInChannel(channel - 1, chunk(token), loops, fadeInMs)
                               : Mix_PlayChannel(channel - 1, chunk(token), loops);
    return r >= 0;
  }
  void stop(int channel) override {
    fades_.erase(channel);
    Mix_HaltChannel(channel - 1);
  }
  // Chunks always start from their beginning: nothing to rewind.
  void rewind(std::uintptr_t) override {}

  void setVolume(int channel, double v) override {
    fades_.erase(channel);
    apply(channel, v);
  }
  double volume(int channel) const override {
    auto it = volumes_.find(channel);
    return it == volumes_.end() ? 1.0 : it->second;
  }
  void fade(int channel, double ms, double v) override {
    fades_[channel] = Fade{volume(channel), v, nowMs_, ms};
  }
  bool isPlaying(int channel) const override { return Mix_Playing(channel - 1) != 0; }

  void update(double nowMs) override {
    nowMs_ = nowMs;
    for (auto it = fades_.begin(); it != fades_.end();) {
      const Fade& f = it->second;
      const double t = f.ms > 0 ? std::min(1.0, (nowMs - f.startMs) / f.ms) : 1.0;
      apply(it->first, f.from + (f.to - f.from) * t);
      it = t >= 1.0 ? fades_.erase(it) : std::next(it);
    }
  }

 private:
  struct Fade {
    double from, to, startMs, ms;
  };
  static Mix_Chunk* chunk(std::uintptr_t token) { return reinterpret_cast<Mix_Chunk*>(token); }
  void apply(int channel, double v) {
    volumes_[channel] = v;
    Mix_Volume(channel - 1, static_cast<int>(v * MIX_MAX_VOLUME + 0.5));
  }

  int channels_;
  double nowMs_ = 0;
  std::map<int, double> volumes_;
  std::map<int, Fade> fades_;
};

// ALSA's own error printer writes a line for every step of probing a card that is not there; SDL
// loads the library later and shares this handle, so its messages stay quiet and the missing device
// is said once, below.
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  static const bool done = [] {
    void* lib = dlopen("libasound.so.2", RTLD_LAZY);
    auto* set = lib ? reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler")) : nullptr;
    if (set) set(&silentAlsaError);
    return true;
  }();
  (void)done;
}

// One line per process: without a sound device the game goes on silently.
void sayNoDevice(const char* why) {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr, "audio: no sound device (%s); the game plays silently\n", why);
}

}  // namespace

std::unique_ptr<Backend> openSdlBackend(int channels) {
  quietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    sayNoDevice(SDL_GetError());
    return nullptr;
  }
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    sayNoDevice(SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<SdlBackend>(channels);
}

}  // namespace eng::audio
