/*
 * Hands the decoder's lines to a logger when there is one: steps and errors under their masks,
 * debug lines unmasked while the switch reads 1.
 */
#include "imaging/h264/decoder_log.h"

#include <string>

namespace tiravo {

void DecoderLog::step(std::string_view text) const {
  if (logger_ != nullptr) logger_->LogMask(log_mask::kSteps, text);
}

void DecoderLog::error(std::string_view text) const {
  if (logger_ != nullptr) logger_->LogMask(log_mask::kErrors, text);
}

void DecoderLog::debug(std::string_view text) const {
  if (logger_ != nullptr && debugSwitchOn()) logger_->LogAny(text);
}

void DecoderLog::debugNumber(std::string_view text, long long number) const {
  if (logger_ != nullptr && debugSwitchOn()) {
    logger_->LogAny(std::string(text) + std::to_string(number));
  }
}

bool DecoderLog::debugSwitchOn() const {
  // A category takes precedence over the fixed value; relaxed order suffices because only the flag
  // itself is read.
  return (category_ != nullptr ? category_->load(std::memory_order_relaxed) : debug_) == 1;
}

}  // namespace tiravo
