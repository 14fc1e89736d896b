// One cached address per call site of a library entry that is looked up at
// run time on first use. The cache is dropped when the source of addresses is
// replaced (its generation moves on), so that tests can swap the source.
#pragma once

namespace quenvar::platform {

struct LazyEntry {
  void* address = nullptr;
  unsigned generation = ~0u;
};

// find(name) gives the address or throws; Fn is the entry's pointer type.
template <class Fn, class Find>
Fn lazyResolve(LazyEntry& slot, unsigned generation, const char* name, Find&& find) {
  if (slot.generation != generation || slot.address == nullptr) {
    slot.address = find(name);
    slot.generation = generation;
  }
  return reinterpret_cast<Fn>(slot.address);
}

}  // namespace quenvar::platform
