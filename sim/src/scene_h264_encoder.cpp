// x264 is set up to match the parameter sets that the glasses send (and that
// a receiver may know beforehand): High profile, level 4.0, 1280 x 960, CABAC,
// 8x8 transforms, one reference frame, picture order count type 2 (no
// B-frames), 4-bit frame numbers, initial QP 26 and the camera's quantisation
// matrices. x264 writes its own parameter sets with the matrices in the PPS;
// the camera's put them in the SPS, and its units carry the camera's.
// clang-format off
#include <cstdint>  // x264.h needs it first
#include <x264.h>
// clang-format on

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "scene_encoders.h"

namespace tiravo::sim {
namespace {

// The camera's sequence (NAL header 0x27) and picture (0x28) parameter sets.
constexpr std::array<unsigned char, 114> kCameraParameterSets = {
    0x00, 0x00, 0x00, 0x01, 0x27, 0x64, 0x00, 0x28, 0xAD, 0x88, 0x0E, 0x43, 0x98, 0x20, 0xE1,
    0x0C, 0x29, 0x0A, 0x44, 0x07, 0x21, 0xCC, 0x10, 0x70, 0x86, 0x14, 0x85, 0x22, 0x03, 0x90,
    0xE6, 0x08, 0x38, 0x43, 0x0A, 0x42, 0x90, 0xC0, 0x42, 0x18, 0xC2, 0x1C, 0x66, 0x32, 0x10,
    0x86, 0x02, 0x10, 0xC6, 0x10, 0xE3, 0x31, 0x90, 0x84, 0x30, 0x10, 0x86, 0x30, 0x87, 0x19,
    0x8C, 0x84, 0x22, 0x02, 0x11, 0x98, 0xCE, 0x23, 0xC2, 0x9F, 0x11, 0xF8, 0x8F, 0xE2, 0x3F,
    0x11, 0xF1, 0x1E, 0x33, 0x88, 0xC4, 0x44, 0x42, 0x81, 0x08, 0x8C, 0x47, 0x11, 0xE2, 0x3E,
    0x4F, 0xC4, 0x7F, 0x27, 0xE4, 0xF8, 0x8F, 0x11, 0xC4, 0x64, 0x88, 0xB4, 0x02, 0x80, 0x3C,
    0xC8, 0x00, 0x00, 0x00, 0x01, 0x28, 0xEE, 0x3C, 0xB0};

// The matrices of those parameter sets, in zigzag order as they are coded:
// the same list for Y, Cb and Cr.
constexpr std::array<std::uint8_t, 16> kIntra4 = {12, 26, 26, 40, 40, 40, 56, 56,
                                                  56, 56, 64, 64, 64, 74, 74, 84};
constexpr std::array<std::uint8_t, 16> kInter4 = {20, 28, 28, 40, 40, 40, 48, 48,
                                                  48, 48, 54, 54, 54, 60, 60, 68};
constexpr std::array<std::uint8_t, 64> kIntra8 = {
    12, 20, 20, 26, 26, 26, 32, 32, 32, 32, 36, 36, 36, 36, 36, 46, 46, 46, 46, 46, 46, 50,
    50, 50, 50, 50, 50, 50, 54, 54, 54, 54, 54, 54, 54, 54, 58, 58, 58, 58, 58, 58, 58, 62,
    62, 62, 62, 62, 62, 66, 66, 66, 66, 66, 72, 72, 72, 72, 76, 76, 76, 80, 80, 84};
constexpr std::array<std::uint8_t, 64> kInter8 = {
    18, 26, 26, 30, 30, 30, 34, 34, 34, 34, 38, 38, 38, 38, 38, 42, 42, 42, 42, 42, 42, 44,
    44, 44, 44, 44, 44, 44, 48, 48, 48, 48, 48, 48, 48, 48, 50, 50, 50, 50, 50, 50, 50, 52,
    52, 52, 52, 52, 52, 56, 56, 56, 56, 56, 60, 60, 60, 60, 64, 64, 64, 66, 66, 70};
// Raster position of each zigzag index (frame scan).
constexpr std::array<int, 16> kZigzag4 = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};
constexpr std::array<int, 64> kZigzag8 = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

template <std::size_t N>
void Unzigzag(const std::array<std::uint8_t, N>& coded, const std::array<int, N>& scan,
              std::uint8_t* raster) {
  for (std::size_t i = 0; i < N; ++i) raster[scan[i]] = coded[i];
}

// NAL header bytes of the camera: nal_ref_idc 1 on every unit.
constexpr unsigned char kIdrSliceHeader = 0x25;
constexpr unsigned char kSliceHeader = 0x21;
constexpr std::string_view kStartCode{"\0\0\0\1", 4};

void AppendUserData(int number, bool keyFrame, std::string& unit) {
  // A 16-byte identifier that starts with the tag, then the frame's number.
  char text[40];
  const int length = std::snprintf(text, sizeof text, "%s-scene-camera frame %06d %s",
                                   kSceneUserDataTag.data(), number, keyFrame ? "IDR" : "P");
  unit += kStartCode;
  unit += '\x06';
  unit += '\x05';
  unit += static_cast<char>(length);  // below 255: one size byte
  unit.append(text, static_cast<std::size_t>(length));
  unit += '\x80';  // RBSP trailing bits
}

}  // namespace

struct SceneH264Encoder::State {
  SceneCameraSettings settings;
  x264_t* encoder = nullptr;
  x264_picture_t picture{};
  bool pictureAllocated = false;

  ~State() {
    if (pictureAllocated) x264_picture_clean(&picture);
    if (encoder != nullptr) x264_encoder_close(encoder);
  }

  // BT.601 studio range, chroma the mean of each 2 x 2 block.
  void convert(const std::vector<std::uint8_t>& source) {
    const int width = settings.width;
    const int height = settings.height;
    auto& image = picture.img;
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = source.data() + static_cast<std::size_t>(y) * width * 3;
      std::uint8_t* luma = image.plane[0] + static_cast<std::ptrdiff_t>(y) * image.i_stride[0];
      for (int x = 0; x < width; ++x) {
        const int b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
        luma[x] = static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
      }
    }
    for (int y = 0; y < height / 2; ++y) {
      std::uint8_t* cb = image.plane[1] + static_cast<std::ptrdiff_t>(y) * image.i_stride[1];
      std::uint8_t* cr = image.plane[2] + static_cast<std::ptrdiff_t>(y) * image.i_stride[2];
      for (int x = 0; x < width / 2; ++x) {
        int b = 0, g = 0, r = 0;
        for (int dy = 0; dy < 2; ++dy) {
          const std::uint8_t* pixel =
              source.data() + (static_cast<std::size_t>(2 * y + dy) * width + 2 * x) * 3;
          b += pixel[0] + pixel[3];
          g += pixel[1] + pixel[4];
          r += pixel[2] + pixel[5];
        }
        b = (b + 2) / 4, g = (g + 2) / 4, r = (r + 2) / 4;
        cb[x] = static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
        cr[x] = static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
      }
    }
  }
};

SceneH264Encoder::SceneH264Encoder(const SceneCameraSettings& settings)
    : state_(std::make_unique<State>()) {
  state_->settings = settings;
  x264_param_t param;
  if (x264_param_default_preset(&param, "superfast", "zerolatency") < 0) {
    throw std::runtime_error("scene camera: x264 has no superfast preset");
  }
  param.i_width = settings.width;
  param.i_height = settings.height;
  param.i_csp = X264_CSP_I420;
  param.i_fps_num = static_cast<std::uint32_t>(std::max(1, settings.rate));
  param.i_fps_den = 1;
  // One thread, no look-ahead: each frame's unit comes out at once, one slice.
  param.i_threads = 1;
  param.b_sliced_threads = 0;
  param.i_slice_count = 1;
  param.rc.i_lookahead = 0;
  param.i_sync_lookahead = 0;
  param.i_bframe = 0;
  param.i_frame_reference = 1;
  param.i_keyint_max = std::max(1, settings.keyFrameInterval);
  param.i_scenecut_threshold = 0;
  param.b_cabac = 1;
  param.analyse.b_transform_8x8 = 1;
  param.analyse.i_weighted_pred = X264_WEIGHTP_NONE;
  param.analyse.b_psy = 0;  // psy tuning would move the chroma QP offset off 0
  param.rc.i_rc_method = X264_RC_CQP;
  param.rc.i_qp_constant = settings.quantizer;
  param.b_stitchable = 1;  // keeps the initial QP at 26 whatever the quantiser
  param.i_level_idc = 40;
  param.b_repeat_headers = 0;
  param.b_annexb = 1;
  param.b_aud = 0;
  param.i_log_level = X264_LOG_NONE;
  param.i_cqm_preset = X264_CQM_CUSTOM;
  Unzigzag(kIntra4, kZigzag4, param.cqm_4iy);
  Unzigzag(kIntra4, kZigzag4, param.cqm_4ic);
  Unzigzag(kInter4, kZigzag4, param.cqm_4py);
  Unzigzag(kInter4, kZigzag4, param.cqm_4pc);
  Unzigzag(kIntra8, kZigzag8, param.cqm_8iy);
  Unzigzag(kIntra8, kZigzag8, param.cqm_8ic);
  Unzigzag(kInter8, kZigzag8, param.cqm_8py);
  Unzigzag(kInter8, kZigzag8, param.cqm_8pc);
  if (x264_param_apply_profile(&param, "high") < 0) {
    throw std::runtime_error("scene camera: x264 refuses the High profile");
  }
  state_->encoder = x264_encoder_open(&param);
  if (state_->encoder == nullptr)
    throw std::runtime_error("scene camera: x264 refuses the settings");
  if (x264_picture_alloc(&state_->picture, X264_CSP_I420, settings.width, settings.height) < 0) {
    throw std::runtime_error("scene camera: no picture for x264");
  }
  state_->pictureAllocated = true;
}

SceneH264Encoder::~SceneH264Encoder() = default;

std::string SceneH264Encoder::encode(const std::vector<std::uint8_t>& source, int number,
                                     bool& keyFrame) {
  State& state = *state_;
  state.convert(source);
  state.picture.i_pts = number;
  state.picture.i_type = X264_TYPE_AUTO;
  x264_nal_t* units = nullptr;
  int unitCount = 0;
  x264_picture_t out;
  if (x264_encoder_encode(state.encoder, &units, &unitCount, &state.picture, &out) <= 0) {
    throw std::runtime_error("scene camera: x264 gave no unit for a frame");
  }
  keyFrame = out.b_keyframe != 0;
  std::string unit;
  if (keyFrame && state.settings.parameterSetsOnKeyFrames) {
    unit.append(reinterpret_cast<const char*>(kCameraParameterSets.data()),
                kCameraParameterSets.size());
  }
  AppendUserData(number, keyFrame, unit);
  // Only the slice of x264's units is taken, behind a 4-byte start code and
  // the camera's NAL header byte.
  for (int i = 0; i < unitCount; ++i) {
    const x264_nal_t& nal = units[i];
    if (nal.i_type != NAL_SLICE_IDR && nal.i_type != NAL_SLICE) continue;
    const std::uint8_t* payload = nal.p_payload;
    const int startCode = payload[2] == 1 ? 3 : 4;
    unit += kStartCode;
    unit += static_cast<char>(nal.i_type == NAL_SLICE_IDR ? kIdrSliceHeader : kSliceHeader);
    unit.append(reinterpret_cast<const char*>(payload + startCode + 1),
                static_cast<std::size_t>(nal.i_payload - startCode - 1));
  }
  return unit;
}

}  // namespace tiravo::sim
