/*
 * Translates between the mouse's raw settings block and the profile's lighting, polling rate, DPI
 * stages and correction preset. EncodeMouseSettings fills a zeroed block at the memory map's
 * offsets, so any field it does not set goes out as 0. DecodeMouseSettings reads back only the
 * lighting and the active stage. ApplyDecodedLight merges those into a light setting and keeps the
 * mode of a software effect, which the encoder had sent as 0.
 */
#include "devices/mouse/protocol/mouse_settings.h"

#include <algorithm>

namespace whz {
namespace {

namespace mm = mouse_memory;
namespace lb = light_byte;

void PutWord(MouseSettingsBlock& block, size_t at, int value) {
  // The value is clamped to 16 bits and written low byte first: 70000 is written as 0xFFFF and -5
  // as 0.
  const int limited = std::clamp(value, 0, 0xFFFF);
  block[at] = static_cast<uint8_t>(limited);
  block[at + 1] = static_cast<uint8_t>(limited >> 8);
}

// Stage and polling-rate indexes run 0..4.
uint8_t IndexOrZero(int stage) {
  // An index out of range falls back to 0 instead of failing, so a report rate of 7 is sent as
  // index 0.
  return stage >= 0 && stage < static_cast<int>(mm::kDpiStageCount) ? static_cast<uint8_t>(stage)
                                                                     : 0;
}

// The first preset the user selected; none when no preset is selected.
const CorrectionPreset* SelectedPreset(const std::vector<CorrectionPreset>& presets) {
  for (const CorrectionPreset& preset : presets) {
    if (preset.select != 0) return &preset;
  }
  return nullptr;
}

}  // namespace

MouseSettingsBlock EncodeMouseSettings(const MouseSettingsSource& source,
                                       const MouseSettingsFrame& frame) {
  MouseSettingsBlock block{};
  const LightSetting& light = source.light;
  block[mm::kActiveSlotAt] = frame.first;
  // Modes past the device's own are software effects; sending them as 0 is what ApplyDecodedLight
  // relies on to recognise them when the block is read back.
  block[mm::kLightModeAt] = light[lb::kMode] > mm::kMaxDeviceLightMode ? 0 : light[lb::kMode];
  block[mm::kBrightnessAt] = light[lb::kBrightness];
  // Speed is inverted on the device and capped first, so the subtraction cannot wrap: with
  // kMaxLightSpeed 4, speed 1 is written as 3 and speed 9 as 0.
  block[mm::kSpeedAt] =
      static_cast<uint8_t>(mm::kMaxLightSpeed - std::min(light[lb::kSpeed], mm::kMaxLightSpeed));
  block[mm::kDirectionAt] = light[lb::kDirection];
  block[mm::kMultiColourAt] = light[lb::kMultiColour];
  block[mm::kRedAt] = light[lb::kRed];
  block[mm::kGreenAt] = light[lb::kGreen];
  block[mm::kBlueAt] = light[lb::kBlue];
  block[mm::kPollingRateAt] = IndexOrZero(source.system.reportRate);
  block[mm::kActiveDpiStageAt] = IndexOrZero(source.activeDpiStage);
  // At most kDpiStageCount stages are copied, each kDpiStageSize bytes apart; the bytes of absent
  // stages stay 0.
  const size_t stages = std::min(source.stages.size(), mm::kDpiStageCount);
  for (size_t s = 0; s < stages; ++s) {
    const auto bytes = source.stages[s].ToBytes();
    std::copy(bytes.begin(), bytes.end(), block.begin() + mm::kDpiStagesAt + s * mm::kDpiStageSize);
  }
  block[mm::kFlagAt] = frame.flag;
  PutWord(block, mm::kScreenWidthAt, frame.screenWidth);
  PutWord(block, mm::kScreenHeightAt, frame.screenHeight);
  // Without a selected preset, both correction bytes stay 0.
  if (const CorrectionPreset* preset = SelectedPreset(source.presets)) {
    block[mm::kCorrectMinSqAt] = preset->minSq;
    block[mm::kCorrectPixThreshAt] = preset->pixThresh;
  }
  return block;
}

DecodedMouseSettings DecodeMouseSettings(const MouseSettingsBlock& block) {
  DecodedMouseSettings out;
  out.mode = block[mm::kLightModeAt];
  out.brightness = block[mm::kBrightnessAt];
  // This reverses the encoder's inversion; a byte above kMaxLightSpeed reads as 0 instead of
  // wrapping around in the unsigned subtraction.
  out.speed = block[mm::kSpeedAt] > mm::kMaxLightSpeed
                  ? 0
                  : static_cast<uint8_t>(mm::kMaxLightSpeed - block[mm::kSpeedAt]);
  out.multiColour = block[mm::kMultiColourAt];
  out.red = block[mm::kRedAt];
  out.green = block[mm::kGreenAt];
  out.blue = block[mm::kBlueAt];
  out.activeDpiStage = IndexOrZero(block[mm::kActiveDpiStageAt]);
  return out;
}

DecodedMouseSettings DecodedOfLight(const LightSetting& s) {
  // The values follow DecodedMouseSettings' field order, and the trailing 0 is activeDpiStage.
  return {s[lb::kMode], s[lb::kBrightness], s[lb::kSpeed], s[lb::kMultiColour],
          s[lb::kRed],  s[lb::kGreen],      s[lb::kBlue],  0};
}

void ApplyDecodedLight(const DecodedMouseSettings& decoded, LightSetting& setting) {
  // A software effect (modes past the device's own) goes out as mode 0: reading that 0 back
  // must not replace the user's effect.
  const bool softwareEffect = setting[lb::kMode] > mouse_memory::kMaxDeviceLightMode;
  // If the setting holds a software mode above kMaxDeviceLightMode and the block reads back 0, the
  // setting keeps its software mode; any other decoded mode, such as 3, replaces it.
  if (!(softwareEffect && decoded.mode == 0)) setting[lb::kMode] = decoded.mode;
  setting[lb::kBrightness] = decoded.brightness;
  setting[lb::kSpeed] = decoded.speed;
  setting[lb::kMultiColour] = decoded.multiColour;
  setting[lb::kRed] = decoded.red;
  setting[lb::kGreen] = decoded.green;
  setting[lb::kBlue] = decoded.blue;
}

}  // namespace whz
