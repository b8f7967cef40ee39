// The headless windows: each one keeps its pixels in memory, in a registry
// that tests read (headless_windows.h).
#include "platform/window_system.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "platform/headless_windows.h"

namespace tiravo::platform {
namespace {

// A live window's state, guarded by the registry's lock.
struct HeadlessRecord {
  headless::WindowSnapshot snapshot;
  bool closeRequested = false;
  Event* closeSignal = nullptr;  // the window's, set with closeRequested
};

struct Registry {
  std::mutex lock;
  std::vector<HeadlessRecord> windows;
  std::uint64_t nextId = 1;

  HeadlessRecord* Find(std::uint64_t id) {
    auto it = std::find_if(windows.begin(), windows.end(),
                           [id](const HeadlessRecord& r) { return r.snapshot.id == id; });
    return it != windows.end() ? &*it : nullptr;
  }
};

// Never destroyed, so that windows closed during process exit still find it.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

class HeadlessWindow final : public Window {
 public:
  explicit HeadlessWindow(const WindowSpec& spec) : Window(spec) {
    HeadlessRecord record;
    record.snapshot.kind = spec.kind;
    record.snapshot.area = spec.area;
    record.snapshot.title = spec.title;
    record.snapshot.pointerHidden = spec.kind == WindowKind::kTarget;
    record.closeSignal = &closeSignal_;
    record.snapshot.pixels.assign(
        static_cast<std::size_t>(spec.area.width) * static_cast<std::size_t>(spec.area.height) * 4,
        0);
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    id_ = registry.nextId++;
    record.snapshot.id = id_;
    registry.windows.push_back(std::move(record));
  }

  ~HeadlessWindow() override {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    std::erase_if(registry.windows,
                  [this](const HeadlessRecord& r) { return r.snapshot.id == id_; });
  }

  std::uint64_t Id() const override { return id_; }

 protected:
  void PresentRects(const FrameView& frame, std::span<const PixelRect> changed) override {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    HeadlessRecord* record = registry.Find(id_);
    if (record == nullptr) return;
    for (const PixelRect& rect : changed) {
      CopyRect(frame, rect, record->snapshot.pixels.data(),
               static_cast<std::size_t>(spec().area.width) * 4);
    }
    ++record->snapshot.presentCount;
  }

  // There are no events but the injected close request: it is looked at in
  // short slices until the time is up or `wake` is set.
  bool PumpEvents(int timeoutMs, const Event* wake) override {
    constexpr auto kSlice = std::chrono::milliseconds(2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
      if (TakeCloseRequest()) return true;
      if (wake != nullptr && wake->IsSet()) return false;
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return false;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
      closeSignal_.Wait(static_cast<int>(std::min(left, kSlice).count()));
    }
  }

 private:
  bool TakeCloseRequest() {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    HeadlessRecord* record = registry.Find(id_);
    if (record == nullptr || !record->closeRequested) return false;
    record->closeRequested = false;
    return true;
  }

  // Set by RequestClose so that a pump in progress returns at once.
  Event closeSignal_{ResetMode::kAuto};
  std::uint64_t id_ = 0;
};

}  // namespace

namespace headless {

std::uint32_t WindowSnapshot::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= area.width || y >= area.height) return 0;
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(area.width) +
                          static_cast<std::size_t>(x)) *
                         4;
  return std::uint32_t{pixels[at + 2]} << 16 | std::uint32_t{pixels[at + 1]} << 8 | pixels[at];
}

std::vector<WindowSnapshot> LiveWindows() {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  std::vector<WindowSnapshot> snapshots;
  for (const HeadlessRecord& record : registry.windows) snapshots.push_back(record.snapshot);
  return snapshots;
}

std::optional<WindowSnapshot> FindWindow(std::uint64_t id) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  const HeadlessRecord* record = registry.Find(id);
  if (record == nullptr) return std::nullopt;
  return record->snapshot;
}

bool RequestClose(std::uint64_t id) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  HeadlessRecord* record = registry.Find(id);
  if (record == nullptr) return false;
  record->closeRequested = true;
  record->closeSignal->Set();
  return true;
}

}  // namespace headless

std::unique_ptr<Window> OpenHeadlessWindow(const WindowSpec& spec) {
  if (!spec.area.IsUsable()) return nullptr;
  return std::make_unique<HeadlessWindow>(spec);
}

}  // namespace tiravo::platform
