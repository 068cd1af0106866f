// The profile model of every kind on a profile file from the input (the factory profile of the
// kind as its defaults): load with its repairs, every getter, a setter and the save. The second
// part of the input is the light catalogue, the third the ".light" file its entries name
// (Guid "light"). Parts are separated by a line "#--".

#include "devices/engine/custom_effect.h"
#include "fuzz_support.h"
#include "profile/profile_data.h"

namespace {

using namespace whz;

void ReadCommon(CBasicProfiledata& p) {
  LightSetting light = p.GetLightSetting();
  p.GetLogoLightSetting();
  p.GetStripLightSetting();
  p.GetLightList();
  p.GetKeyList();
  const std::vector<LedEffectStep> steps = p.GetCustomEffectSteps();
  CustomEffectProgram program;
  LedBank leds;
  leds.SetCount(kMaxLeds);
  uint32_t now = 0;
  for (size_t i = 0; i < steps.size() && i < 16; ++i) {
    for (int tick = 0; tick < 4; ++tick) program.Run(steps[i], leds, now += 7);
  }
  light[0] = static_cast<uint8_t>(light[0] + 1);
  p.SetLightSetting(light);
  p.SetKeyList(p.GetKeyList());
}

void ReadKind(CBasicProfiledata& p, int kind) {
  switch (kind) {
    case 0: {
      auto& k = static_cast<CKeyboardProfiledata&>(p);
      k.SetKeyboardSystem(k.GetKeyboardSystem());
      for (int g = -1; g <= kCustomLightGroups; ++g) k.GetCustomLightColours(g, kMaxKeyCount + 1);
      k.SetCustomLightGroup(k.GetCustomLightGroup());
      break;
    }
    case 1: {
      auto& m = static_cast<CMouseProfiledata&>(p);
      m.SetDpiStages(m.GetDpiStages());
      m.SetActiveDpiStage(m.GetActiveDpiStage());
      m.SetMouseSystem(m.GetMouseSystem());
      m.GetCorrectionPresets();
      break;
    }
    case 3: {
      auto& h = static_cast<CRi6533Profiledata&>(p);
      h.SetHeadsetSystem(h.GetHeadsetSystem());
      for (int t = -1; t <= kEqTypeCustom + 1; ++t) h.GetEqValues(t);
      h.SetCustomEqNames(h.GetCustomEqNames());
      for (int n = -1; n <= kMaxCustomEq; ++n) h.GetCustomEqValues(n);
      h.RemoveCustomEq(0);
      break;
    }
    default: break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kFactories[] = {"keyboard.Json", "mouse.Json", "MousePad.Json", "HD.Json"};
  fuzz::ScratchFolder& folder = fuzz::ScratchFolder::Get();
  folder.Reset();
  const std::vector<std::string_view> parts = fuzz::SplitParts(data, size, 3);
  folder.Write("p.Json", parts[0]);
  folder.Write("qorin_light.config", parts[1]);
  folder.Write("light.light", parts[2]);
  const int kind = static_cast<int>(size % 4);
  std::unique_ptr<CBasicProfiledata> profile;
  switch (kind) {
    case 0: profile = std::make_unique<CKeyboardProfiledata>(); break;
    case 1: profile = std::make_unique<CMouseProfiledata>(); break;
    case 3: profile = std::make_unique<CRi6533Profiledata>(); break;
    default: profile = std::make_unique<CBasicProfiledata>(); break;
  }
  profile->SetDefaultPath(fuzz::FactoryFile(kFactories[kind]));
  profile->SetProfilePath(folder.File("p.Json"));
  profile->SetCataloguePath(folder.File("qorin_light.config"));
  profile->SetDeviceIndex(static_cast<int>(size % 3));
  profile->LoadSection(folder.File("p.Json"));
  profile->LoadCatalogue(folder.File("qorin_light.config"));
  ReadCommon(*profile);
  ReadKind(*profile, kind);
  profile->Save();
  return 0;
}
