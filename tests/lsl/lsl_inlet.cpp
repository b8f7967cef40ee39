// An LSL subscriber for the outlet's tests and benchmark, in a process of
// its own as a lab's recorder would be: resolves the gaze stream with the
// source id given and its marker stream (SOURCE-markers), opens both with
// liblsl's own inlets, and writes what arrives to its output file, one line
// each:
//   INFO gaze|markers XML        the stream's full description, on one line
//   READY                        both streams are open
//   G LSL_TIME RECEIVED CH0 ... CH13   a gaze sample (RECEIVED: lsl_local_clock
//                                       when it was pulled)
//   M LSL_TIME TEXT              a marker
//   END gaze|markers lost        the outlet ended the stream
// Each line is flushed as it is written, so that the output of an inlet
// that had to be killed shows what it saw.
// Exits 0 once both streams ended, 1 when a stream is not found in 60 s,
// 2 when they have not ended after the time limit (seconds, default 120).
//   lsl_inlet SOURCE_ID OUTPUT_FILE [LIMIT_SECONDS]
#include <lsl_c.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kGazeChannels = 14;

lsl_inlet OpenInlet(const std::string& sourceId, const char* which, std::FILE* out) {
  lsl_streaminfo found = nullptr;
  if (lsl_resolve_byprop(&found, 1, "source_id", sourceId.c_str(), 1, 60.0) < 1) return nullptr;
  lsl_inlet inlet = lsl_create_inlet(found, 360, 0, 0);  // no recovery: a lost stream ends
  lsl_destroy_streaminfo(found);
  int32_t error = 0;
  lsl_streaminfo full = lsl_get_fullinfo(inlet, 60.0, &error);
  if (error != 0) return nullptr;
  char* xml = lsl_get_xml(full);
  std::string oneLine(xml);
  for (char& c : oneLine) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(out, "INFO %s %s\n", which, oneLine.c_str());
  lsl_destroy_string(xml);
  lsl_destroy_streaminfo(full);
  lsl_open_stream(inlet, 60.0, &error);
  return error == 0 ? inlet : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lsl_inlet SOURCE_ID OUTPUT_FILE [LIMIT_SECONDS]\n");
    return 2;
  }
  const std::string sourceId = argv[1];
  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) return 2;
  std::setvbuf(out, nullptr, _IOLBF, 1 << 16);
  const double limit = argc > 3 ? std::atof(argv[3]) : 120.0;
  lsl_inlet gaze = OpenInlet(sourceId, "gaze", out);
  lsl_inlet markers = OpenInlet(sourceId + "-markers", "markers", out);
  if (gaze == nullptr || markers == nullptr) {
    std::fprintf(out, "NOT FOUND\n");
    std::fclose(out);
    return 1;
  }
  std::fprintf(out, "READY\n");

  const double end = lsl_local_clock() + limit;
  bool gazeOpen = true, markersOpen = true;
  while ((gazeOpen || markersOpen) && lsl_local_clock() < end) {
    int32_t error = 0;
    if (gazeOpen) {
      double channels[kGazeChannels];
      const double at = lsl_pull_sample_d(gaze, channels, kGazeChannels, 0.02, &error);
      if (error == lsl_lost_error) {
        std::fprintf(out, "END gaze lost\n");
        gazeOpen = false;
      } else if (at != 0.0) {
        std::fprintf(out, "G %.9f %.9f", at, lsl_local_clock());
        for (double value : channels) std::fprintf(out, " %.17g", value);
        std::fputc('\n', out);
      }
    }
    if (markersOpen) {
      char* text = nullptr;
      const double at = lsl_pull_sample_str(markers, &text, 1, gazeOpen ? 0.0 : 0.02, &error);
      if (error == lsl_lost_error) {
        std::fprintf(out, "END markers lost\n");
        markersOpen = false;
      } else if (at != 0.0 && text != nullptr) {
        std::fprintf(out, "M %.9f %s\n", at, text);
      }
      if (text != nullptr) lsl_destroy_string(text);
    }
  }
  std::fflush(out);
  std::fclose(out);
  lsl_destroy_inlet(gaze);
  lsl_destroy_inlet(markers);
  return gazeOpen || markersOpen ? 2 : 0;
}
