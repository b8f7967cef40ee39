#include "gaze/sample_decoder.h"

#include "link/reply_waits.h"
#include "link/system_info.h"
#include "link/text_fields.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

// The sample's tokens in order; remembers when the text ran out, so that a
// short datagram is told from one whose values read 0.
class SampleTokens {
 public:
  explicit SampleTokens(std::string_view text) : tokens_(text) {}

  std::string_view Next() {
    const std::string_view token = tokens_.Next();
    if (token.empty()) missing_ = true;
    return token;
  }
  double NextDouble() { return ParseDouble(Next()); }
  int NextInt() { return ParseInt(Next()); }
  bool missing() const { return missing_; }

 private:
  Tokenizer tokens_;
  bool missing_ = false;
};

bool CarriesLeft(char eye) { return eye != 'r'; }
bool CarriesRight(char eye) { return eye != 'l'; }

// One field code: a token for each eye the indicator names, left first.
void ReadPerEye(SampleTokens& tokens, char eye, double RawEyeValues::*field,
                RawSampleRecord& sample) {
  if (CarriesLeft(eye)) sample.leftEye.*field = tokens.NextDouble();
  if (CarriesRight(eye)) sample.rightEye.*field = tokens.NextDouble();
}

void SkipPerEye(SampleTokens& tokens, char eye) {
  if (CarriesLeft(eye)) tokens.Next();
  if (CarriesRight(eye)) tokens.Next();
}

bool IsLyn(int deviceKind) {
  return deviceKind == device_kind::kLyn || deviceKind == device_kind::kLynOem;
}

// The "%PD" pair with the validity applied to it.
void ApplyEyeValidity(int validity, bool validityPerEye, double& left, double& right) {
  if (validity == 0) {
    left = 0.0;
    right = 0.0;
  } else if (validityPerEye && validity == 1) {
    right = 0.0;  // only the left eye is valid
  } else if (validityPerEye && validity == 2) {
    left = 0.0;  // only the right eye is valid
  }
}

// "%EX %EY %EZ %PX %PY %PD" of LYN trackers.
void ReadLynFields(SampleTokens& tokens, char eye, const SampleFormatRules& rules,
                   RawSampleRecord& sample) {
  ReadPerEye(tokens, eye, &RawEyeValues::eyePositionX, sample);
  ReadPerEye(tokens, eye, &RawEyeValues::eyePositionY, sample);
  ReadPerEye(tokens, eye, &RawEyeValues::eyePositionZ, sample);
  // The server sends the pupil centres only with samples of both eyes.
  if (eye == 'b') {
    ReadPerEye(tokens, eye, &RawEyeValues::pupilPositionX, sample);
    ReadPerEye(tokens, eye, &RawEyeValues::pupilPositionY, sample);
  }
  // "%PD": both diameters whatever the indicator, then the validity; they
  // replace the "%DX" diameters.
  double left = tokens.NextDouble();
  double right = tokens.NextDouble();
  ApplyEyeValidity(tokens.NextInt(), rules.validityPerEye, left, right);
  sample.leftEye.diameter = left;
  sample.rightEye.diameter = right;

  if (rules.pupilPositionsScaled) {
    for (RawEyeValues* values : {&sample.leftEye, &sample.rightEye}) {
      values->pupilPositionX /= 32.0;
      values->pupilPositionY /= 32.0;
    }
  }
}

}  // namespace

GazeSampleStruct ToGazeSample(const RawSampleRecord& raw) {
  const auto eye = [](const RawEyeValues& v) {
    return EyeValueStruct{v.gazeX,        v.gazeY,        v.diameter,
                          v.eyePositionX, v.eyePositionY, v.eyePositionZ};
  };
  GazeSampleStruct sample{};
  sample.timestamp = raw.timestamp;
  sample.leftEye = eye(raw.leftEye);
  sample.rightEye = eye(raw.rightEye);
  sample.planeNumber = raw.planeNumber;
  return sample;
}

SampleFormatRules CurrentSampleFormatRules() {
  SampleFormatRules rules;
  rules.deviceKind = State().tracker.deviceKind;
  // Only LYN samples carry the version-dependent fields; their gates were
  // decided when the version was stored. The steps log still shows both
  // gates for every sample.
  if (IsLyn(rules.deviceKind)) {
    if (Logger().Selects(log_mask::kSteps)) {
      LogVersionGate("2.10.4");
      LogVersionGate("2.10.0");
    }
    rules.validityPerEye = State().tracker.validityPerEye;
    rules.pupilPositionsScaled = State().tracker.pupilPositionsScaled;
  }
  return rules;
}

SampleDecodeResult DecodeSample(std::string_view text, const SampleFormatRules& rules,
                                DecodedSample& out) {
  SampleTokens tokens(text);
  tokens.Next();  // the command word

  RawSampleRecord sample;
  sample.timestamp = ParseInt64(tokens.Next());
  if (sample.timestamp <= 0) return SampleDecodeResult::kBadTimestamp;
  const std::string_view indicator = tokens.Next();
  const char eye = indicator.empty() ? '\0' : indicator.front();
  if (eye != 'l' && eye != 'r' && eye != 'b') return SampleDecodeResult::kBadEyeIndicator;

  ReadPerEye(tokens, eye, &RawEyeValues::gazeX, sample);
  ReadPerEye(tokens, eye, &RawEyeValues::gazeY, sample);
  ReadPerEye(tokens, eye, &RawEyeValues::diameter, sample);  // "%DX"
  SkipPerEye(tokens, eye);                                   // "%DY" is not used

  if (IsLyn(rules.deviceKind)) {
    ReadLynFields(tokens, eye, rules, sample);
  } else if (rules.deviceKind == device_kind::kOrm) {
    sample.planeNumber = tokens.NextInt();  // "%IP"; NOX sends it too, but it is not read
  }

  if (tokens.missing()) return SampleDecodeResult::kTooFewTokens;
  out.record = sample;
  out.eyeIndicator = eye;
  return SampleDecodeResult::kStored;
}

}  // namespace tiravo
