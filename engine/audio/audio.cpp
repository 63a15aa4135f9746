/*
 * Routes sound requests to a back end. Audio maps its own sound ids to back-end tokens, checks
 * channel numbers and clamps volumes before it forwards a call; loading creates an id, play ties
 * it to a channel, and dispose stops its channels and frees the token. Each engine keeps one Audio
 * in a service slot, filled by installAudio or by the first call of audio(). The null back end
 * only logs calls and tracks which channels count as playing.
 */
#include "engine/audio/audio.hpp"

#include <algorithm>

#include "engine/io/files.hpp"

namespace eng::audio {

namespace {
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

Call call(std::string op, int channel = 0, int loops = 0, double ms = 0, double volume = 0) {
  Call c;
  c.op = std::move(op);
  c.channel = channel;
  c.loops = loops;
  c.ms = ms;
  c.volume = volume;
  return c;
}
}  // namespace

// ---------------------------------------------------------------- null back end

void NullBackend::record(Call c) {
  // At 2048 calls the oldest 1024 go before the new one is added, leaving 1025, so the vector
  // stays within the space reserved for it.
  if (calls_.size() >= 2 * kKeptCalls) calls_.erase(calls_.begin(), calls_.begin() + kKeptCalls);
  calls_.push_back(std::move(c));
}

std::optional<std::uintptr_t> NullBackend::load(const std::string& path, bool stream) {
  const auto a = io::attributes(path);
  if (!a || a->mode != io::Kind::File) return std::nullopt;
  Call c = call(stream ? "stream" : "load");
  c.path = path;
  record(std::move(c));
  return ++lastToken_;
}

void NullBackend::free(std::uintptr_t) { record(call("free")); }

bool NullBackend::play(std::uintptr_t, int channel, int loops, int fadeInMs) {
  // Logs the channel's current volume; Audio::play sets a requested volume first, so that one
  // appears here.
  record(call("play", channel, loops, fadeInMs, volume(channel)));
  playing_.insert(channel);
  return true;
}

void NullBackend::stop(int channel) {
  record(call("stop", channel));
  playing_.erase(channel);
}

void NullBackend::rewind(std::uintptr_t) { record(call("rewind")); }

void NullBackend::setVolume(int channel, double v) {
  record(call("setVolume", channel, 0, 0, v));
  volumes_[channel] = v;
}

double NullBackend::volume(int channel) const {
  auto it = volumes_.find(channel);
  return it == volumes_.end() ? 1.0 : it->second;
}

void NullBackend::fade(int channel, double ms, double v) {
  record(call("fade", channel, 0, ms, v));
  volumes_[channel] = v;  // the target; the null back end has no time
}

// ---------------------------------------------------------------- the service

Audio::Audio(Engine& engine, std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
  // The stepper holds only a weak pointer: a shared one would keep the flag alive and let the call
  // reach a destroyed Audio.
  engine.addStepper([this, alive = std::weak_ptr<bool>(alive_)](double nowMs) {
    if (alive.lock()) backend_->update(nowMs);
  });
}

Audio::~Audio() {
  // Runs before backend_ is destroyed, so the tokens are freed while their back end is still open.
  for (auto& [id, s] : sounds_) backend_->free(s.token);
}

Sound Audio::add(std::optional<std::uintptr_t> token) {
  if (!token) return {};
  // Ids start at 1, which leaves 0 to mean no sound.
  sounds_[++lastId_] = Loaded{*token, {}};
  return Sound{lastId_};
}

Sound Audio::loadClip(const std::string& path) { return add(backend_->load(path, false)); }
Sound Audio::openStream(const std::string& path) { return add(backend_->load(path, true)); }

void Audio::dispose(Sound s) {
  auto it = sounds_.find(s.id);
  if (it == sounds_.end()) return;
  // The set may name channels where the sound has already ended, hence the check. Play removes a
  // channel from its previous sound, so this does not cut off a later one.
  for (int ch : it->second.channels)
    if (backend_->isPlaying(ch)) backend_->stop(ch);
  backend_->free(it->second.token);
  sounds_.erase(it);
}

std::optional<int> Audio::play(Sound s, const PlayOptions& opts) {
  auto it = sounds_.find(s.id);
  if (it == sounds_.end()) return std::nullopt;
  // Only the automatic choice skips reserved channels; a caller may name a reserved one.
  const std::optional<int> channel = opts.channel > 0 ? std::optional<int>(opts.channel) : firstFreeChannel(1);
  if (!channel || !validChannel(*channel)) return std::nullopt;
  // A channel plays one sound: the one playing there before leaves it.
  for (auto& [id, other] : sounds_) other.channels.erase(*channel);
  // Set before the start so that a fade-in rises to the new volume.
  if (opts.volume) backend_->setVolume(*channel, clamp01(*opts.volume));
  if (!backend_->play(it->second.token, *channel, std::max(-1, opts.loops), std::max(0, opts.fadeInMs)))
    return std::nullopt;
  it->second.channels.insert(*channel);
  return channel;
}

void Audio::stop(int channel) {
  if (validChannel(channel)) backend_->stop(channel);
}

void Audio::rewind(Sound s) {
  if (auto it = sounds_.find(s.id); it != sounds_.end()) backend_->rewind(it->second.token);
}

void Audio::setVolume(double v, int channel) {
  if (validChannel(channel)) backend_->setVolume(channel, clamp01(v));
}

double Audio::volume(int channel) const { return validChannel(channel) ? backend_->volume(channel) : 0; }

void Audio::fade(int channel, double ms, double v) {
  if (!validChannel(channel)) return;
  // A fade without duration becomes a plain volume change, which in the SDL back end also cancels
  // a running fade.
  if (ms <= 0) backend_->setVolume(channel, clamp01(v));
  else backend_->fade(channel, ms, clamp01(v));
}

std::optional<int> Audio::firstFreeChannel(int from) const {
  // With 4 reserved channels the search starts at 5, or at 10 when from is 10. If all are reserved
  // the loop does not run and nothing is returned.
  for (int ch = std::max({from, 1, reserved_ + 1}); ch <= backend_->channelCount(); ++ch)
    if (!backend_->isPlaying(ch)) return ch;
  return std::nullopt;
}

bool Audio::isPlaying(int channel) const { return validChannel(channel) && backend_->isPlaying(channel); }

// ---------------------------------------------------------------- per engine

namespace {
struct EngineAudio {
  explicit EngineAudio(Engine&) {}
  std::unique_ptr<Audio> audio;
};
}  // namespace

// Replacing the service ends references obtained earlier, and ids restart at 1, so sounds must be
// loaded again.
Audio& installAudio(std::unique_ptr<Backend> backend) {
  auto& slot = engine().service<EngineAudio>();
  slot.audio.reset();  // the old back end closes before the new one opens
  slot.audio = std::make_unique<Audio>(engine(), std::move(backend));
  return *slot.audio;
}

Audio& audio() {
  auto& slot = engine().service<EngineAudio>();
  if (slot.audio) return *slot.audio;
  std::unique_ptr<Backend> backend = openSdlBackend();
  if (!backend) backend = std::make_unique<NullBackend>();  // no device: the game goes on silently
  return installAudio(std::move(backend));
}

}  // namespace eng::audio
