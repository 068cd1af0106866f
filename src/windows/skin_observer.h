#pragma once
// The skin change that the skin picker broadcasts, the process-wide observer that carries it
// to the windows that registered, and "main.ini", where the chosen background is kept.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace whz {

struct SkinChangedParam {
  bool isColour = false;  // true: a plain colour; false: a picture
  uint32_t colour = 0;    // ARGB, when isColour
  std::string image;      // image description or file path, when not isColour
};

template <class Result, class Param>
class ReceiverImpl {
 public:
  virtual ~ReceiverImpl() = default;
  virtual Result Receive(const Param& param) = 0;
};

// Calls every registered receiver in the order of registration.
template <class Result, class Param>
class ObserverImpl {
 public:
  using Receiver = ReceiverImpl<Result, Param>;
  void AddReceiver(Receiver* receiver) {
    if (std::find(receivers_.begin(), receivers_.end(), receiver) == receivers_.end()) receivers_.push_back(receiver);
  }
  void RemoveReceiver(Receiver* receiver) { std::erase(receivers_, receiver); }
  void Broadcast(const Param& param) {
    const std::vector<Receiver*> receivers = receivers_;  // a receiver may unregister itself
    for (Receiver* r : receivers) r->Receive(param);
  }
  size_t Count() const { return receivers_.size(); }

 private:
  std::vector<Receiver*> receivers_;
};

using SkinChangedReceiver = ReceiverImpl<int, SkinChangedParam>;
using SkinChangedObserver = ObserverImpl<int, SkinChangedParam>;

// The process-wide observer (UI thread only), made on first use.
SkinChangedObserver& SkinChangeObserver();

// "main.ini" in the user folder: section SKINIMAGE, FLAGS "1" after a picture was chosen (IMAGE
// its description), "0" after a reset (IMAGE the default picture), "2" after a colour (COLOUR
// "#AARRGGBB"; IMAGE keeps the last picture).
std::string SkinIniPath();
// Each false when the file cannot be written.
bool WriteSkinPicture(const std::string& path, const std::string& image);
bool WriteSkinReset(const std::string& path, const std::string& defaultImage);
bool WriteSkinColour(const std::string& path, uint32_t colour);
// The background stored by the writes above; nothing after a reset, for a missing or unknown
// file, or one whose values cannot be read.
std::optional<SkinChangedParam> ReadStoredSkin(const std::string& path);

}  // namespace whz
