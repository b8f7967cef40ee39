// The recorder commands: state query, record, stop, pause, continue, clear,
// save, remarks; and the same for the video recorder of scene-camera trackers.
#include "data_file.h"
#include "engine_impl.h"
#include "wire.h"

namespace tiravo::sim {

std::span<const CommandWord<EngineState>> EngineState::recorderWords() {
  static constexpr CommandWord<EngineState> kWords[] = {
      {"ET_QRS", &EngineState::recorderState},      {"ET_REC", &EngineState::startRecording},
      {"ET_VRE", &EngineState::startVideoRecording}, {"ET_STP", &EngineState::stopRecording},
      {"ET_VST", &EngineState::stopVideoRecording},  {"ET_PSE", &EngineState::pauseRecording},
      {"ET_CNT", &EngineState::continueRecording},   {"ET_CLR", &EngineState::clearRecording},
      {"ET_VCL", &EngineState::clearVideoRecording}, {"ET_SAV", &EngineState::saveData},
      {"ET_VSV", &EngineState::saveVideo},           {"ET_REM", &EngineState::remark},
  };
  return kWords;
}

void EngineState::transition(Recorder& recorder, bool (Recorder::*change)(), std::string_view word,
                             Replies& replies) {
  if ((recorder.*change)()) {
    replies.emplace_back(word);
  } else {
    log(std::string(word) + ": refused in recorder state " +
        std::string(recorderStateWord(recorder.state())));
  }
}

void EngineState::recorderState(std::string_view, Replies& replies) {
  replies.push_back("ET_QRS " + std::string(recorderStateWord(dataRecorder.state())) + " " +
                    std::string(recorderStateWord(videoRecorder.state())));
}

void EngineState::startRecording(std::string_view, Replies& replies) {
  transition(dataRecorder, &Recorder::start, "ET_REC", replies);
}

void EngineState::stopRecording(std::string_view, Replies& replies) {
  transition(dataRecorder, &Recorder::stop, "ET_STP", replies);
}

void EngineState::pauseRecording(std::string_view, Replies& replies) {
  transition(dataRecorder, &Recorder::pause, "ET_PSE", replies);
}

// The client's text follows the word directly; a non-empty one is kept as a
// remark where the recording continues.
void EngineState::continueRecording(std::string_view arguments, Replies& replies) {
  transition(dataRecorder, &Recorder::resume, "ET_CNT", replies);
  const std::string_view text = wire::trimBlanks(arguments);
  if (!text.empty()) dataRecorder.addRemark(now(), std::string(text));
}

void EngineState::clearRecording(std::string_view, Replies& replies) {
  transition(dataRecorder, &Recorder::clear, "ET_CLR", replies);
}

void EngineState::startVideoRecording(std::string_view, Replies& replies) {
  if (device.hasSceneCamera()) transition(videoRecorder, &Recorder::start, "ET_VRE", replies);
}

void EngineState::stopVideoRecording(std::string_view, Replies& replies) {
  if (device.hasSceneCamera()) transition(videoRecorder, &Recorder::stop, "ET_VST", replies);
}

void EngineState::clearVideoRecording(std::string_view, Replies& replies) {
  if (device.hasSceneCamera()) transition(videoRecorder, &Recorder::clear, "ET_VCL", replies);
}

// "ET_SAV" "name" ["description" ["user" ["OVR"]]]. A save that cannot be
// done keeps the recording in the buffer and sends no confirmation, so a
// client never takes a failed save for a done one.
void EngineState::saveData(std::string_view arguments, Replies& replies) {
  const auto fields = wire::quotedFields(arguments);
  if (fields.empty()) {
    log("ET_SAV: no quoted file name");
    return;
  }
  if (dataRecorder.state() != RecorderState::Finish) {
    log("ET_SAV: refused in recorder state " +
        std::string(recorderStateWord(dataRecorder.state())));
    return;
  }
  DataFileHeader header;
  header.device = device.replyWords();
  header.sampleRate = settings.sampleRate;
  header.serverVersion = settings.version.text();
  header.serialNumber = settings.serialNumber;
  header.sampleColumns = recordColumnNames(recordFields);
  header.description = fields.size() >= 2 ? fields[1] : "";
  header.user = fields.size() >= 3 ? fields[2] : "";
  const bool overwrite = fields.size() >= 4 && fields[3] == "OVR";
  const SaveOutcome outcome =
      saveClientFile(settings.dataDirectory, fields[0],
               renderDataFile(header, dataRecorder.lines(), dataRecorder.linesLost()), overwrite);
  log("ET_SAV " + wire::singleLine(fields[0]) + ": " + std::string(saveOutcomeText(outcome)));
  if (outcome != SaveOutcome::Saved) return;
  dataRecorder.saved();
  replies.emplace_back("ET_SAV");
}

// "ET_VSV name" [blank "OVR" in quotes]. The scene camera is not simulated
// yet, so the video save checks the name and empties the video buffer
// without writing a file.
void EngineState::saveVideo(std::string_view arguments, Replies& replies) {
  if (!device.hasSceneCamera()) return;
  std::string_view name = wire::trimBlanks(arguments);
  constexpr std::string_view kOverwrite = "\"OVR\"";
  if (name.ends_with(kOverwrite)) name = wire::trimBlanks(name.substr(0, name.size() - 5));
  if (!isSafeFileName(name) || videoRecorder.state() != RecorderState::Finish) {
    log("ET_VSV: refused (file name or recorder state)");
    return;
  }
  videoRecorder.saved();
  replies.emplace_back("ET_VSV");
}

void EngineState::remark(std::string_view arguments, Replies&) {
  const auto fields = wire::quotedFields(arguments);
  const std::string_view text = fields.empty() ? wire::trimBlanks(arguments) : fields.front();
  dataRecorder.addRemark(now(), std::string(text));
}

}  // namespace tiravo::sim
