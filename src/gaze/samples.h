// The sample stream: the "ET_SPL" handler on the receive thread, the newest
// decoded sample, the stores that callers poll and that the sample callback
// thread delivers, and the polling getters tr_GetSample / tr_GetSample32.
//
// Road of one sample on the receive thread: decode (rejected datagrams change
// nothing), raw-gaze AOI test, filter chain when filtering is on, publication
// to the polling store, then to the callback store with its signal, then the
// sample clock. Nothing on the way allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "TiravoAPI.h"
#include "gaze/latest_record.h"
#include "gaze/sample_decoder.h"

namespace tiravo {

// The "ET_SPL" handler of the dispatch table.
void HandleSampleMessage(std::string_view text, std::size_t datagramLength);

// Decodes `text` by the connected server's rules into the newest decoded
// sample; on success also sets the tracked eye (trackers other than LYN)
// and feeds the tracking monitor (LYN). RC_SUCCESS or a SampleDecodeResult
// code; a rejected datagram changes nothing. Receive thread only; `decoded`
// gets the new record when given.
int ResolveSample(std::string_view text, RawSampleRecord* decoded = nullptr);

// The receive thread's own state: no other thread touches it.
struct ReceiveThreadSampleState {
  std::int64_t previousSampleTime = 0;
};

// A consistent copy of the newest decoded, unfiltered sample, for any thread.
GazeSampleStruct GetDecodedSample();

// The store of the sample callback thread.
CallbackRecord<GazeSampleStruct>& SampleCallbackStore();

}  // namespace tiravo
