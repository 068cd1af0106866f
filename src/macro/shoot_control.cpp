/*
 * Drives the shoot-pattern page. Each gun has a JSON event file in the shoot folder holding its
 * bullets. Option controls choose the gun and the bullet, check and edit controls show one
 * bullet's horizontal distance, vertical distance and delay, and a pattern view per gun draws its
 * bullets. Every display reads the file again and every save writes it back, so only the current
 * gun and bullet indices are held in memory. With an empty shoot folder, paths are empty and the
 * file operations do nothing.
 */
#include "macro/shoot_control.h"

#include <algorithm>

#include "macro/shoot_pattern_view.h"
#include "profile/json_access.h"
#include "profile/json_file.h"
#include "profile/macro_files.h"
#include "ui/basic_controls.h"
#include "ui/dialog_builder.h"

namespace whz {
namespace {

// The prefixes get the index appended, for example "shoot_gun_op_0".
constexpr const char* kGunOption = "shoot_gun_op_";
constexpr const char* kBulletOption = "bullet_op_";
constexpr const char* kBulletIndex = "bullet_select_index";
constexpr const char* kXCheck = "bullet_x_check";
constexpr const char* kYCheck = "bullet_y_check";
constexpr const char* kXEdit = "bullet_x_eidt";
constexpr const char* kYEdit = "bullet_y_eidt";
constexpr const char* kDelayEdit = "bullet_delay_eidt";
constexpr const char* kPictureSwitch = "shoot_image_display_switch";
constexpr const char* kPatternView = "shoot_pattern_view_";
constexpr const char* kLeftText = "mouse_move_to_left_text";
constexpr const char* kRightText = "mouse_move_to_right_text";
constexpr const char* kUpText = "mouse_move_to_up_text";
constexpr const char* kDownText = "mouse_move_to_down_text";
// Every control the page needs; the panel is ready when all are there.
constexpr const char* kNeeded[] = {kBulletIndex, "bullet_selected_prev", "bullet_selected_next", kXCheck, kYCheck,
                                   kXEdit, kYEdit, kDelayEdit, kPictureSwitch, "bullet_edit_layout",
                                   "shootdate_import_btn", "shootdate_export_btn", "shootdate_save_btn",
                                   "shootdate_reset_btn"};

// Gives null when no control has the name; otherwise the pointer that GetInterface returns for
// iface.
template <class T>
T* Typed(const CContainerUI& root, const std::string& name, const char* iface) {
  CControlUI* c = root.FindSubControl(name);
  return c == nullptr ? nullptr : static_cast<T*>(c->GetInterface(iface));
}

}  // namespace

CShootControlUI::CShootControlUI(QWidget* parent) : CHorizontalLayoutUI(parent) {
  setProperty(kGroupScopeProperty, true);
}

void* CShootControlUI::GetInterface(const std::string& name) {
  if (name == kClassName) return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

std::string CShootControlUI::PatternPath(int gun) const {
  // The folder and the file name are joined as they are, with no separator added.
  const std::string name = ShootFileName(gun);
  return name.empty() || shootFolder_.empty() ? std::string() : shootFolder_ + name;
}

Json::Value CShootControlUI::ReadPattern(int gun) const {
  const std::string path = PatternPath(gun);
  // An empty path gives a null value, which GetShootBullet then reads.
  return path.empty() ? Json::Value() : ReadJsonFile(path);
}

void CShootControlUI::InitShootPanel() {
  ready_ = true;
  // ready_ stays true only when every control in kNeeded and every gun and bullet option exists.
  // Files are still ensured when it is false.
  for (const char* name : kNeeded) ready_ = ready_ && FindSubControl(name) != nullptr;
  for (int g = 0; g < kGuns; ++g) {
    ready_ = ready_ && FindSubControl(kGunOption + std::to_string(g)) != nullptr;
  }
  for (int b = 0; b < kBullets; ++b) {
    ready_ = ready_ && FindSubControl(kBulletOption + std::to_string(b)) != nullptr;
  }
  if (shootFolder_.empty()) return;
  for (int g = 0; g < kGuns; ++g) {
    EnsureShootFile(shootFolder_, factoryFolder_, g);
    ShowPicture(g);
  }
}

void CShootControlUI::SelectOption(const char* prefix, int count, int index) {
  for (int i = 0; i < count; ++i) {
    if (auto* o = Typed<COptionUI>(*this, prefix + std::to_string(i), "Option")) o->Selected(i == index);
  }
}

void CShootControlUI::SelectGun(int gun) {
  // Out-of-range guns are clamped, so -1 selects gun 0.
  currentGun_ = std::clamp(gun, 0, kGuns - 1);
  SelectOption(kGunOption, kGuns, currentGun_);
  if (auto* tab = Typed<CTabLayoutUI>(*this, kPictureSwitch, "TabLayout")) tab->SelectItem(currentGun_);
  ShowBullet();
}

void CShootControlUI::SelectBullet(int bullet) {
  currentBullet_ = std::clamp(bullet, 0, kBullets - 1);
  SelectOption(kBulletOption, kBullets, currentBullet_);
  // The label is 1-based: bullet 0 shows "1".
  if (CControlUI* label = FindSubControl(kBulletIndex)) label->SetText(std::to_string(currentBullet_ + 1));
  ShowBullet();
}

bool CShootControlUI::IsChecked(const char* name) const {
  auto* option = Typed<COptionUI>(*this, name, "Option");
  return option != nullptr && option->IsSelected();
}

int CShootControlUI::EditValue(const char* name) const {
  CControlUI* edit = FindSubControl(name);
  if (edit == nullptr) return 0;
  bool ok = false;
  // Empty or non-numeric text gives 0. A parsed value is clamped, so "-5" gives 0 and a larger
  // value gives kMaxMacroDelay.
  const long long v = QString::fromStdString(edit->GetText()).toLongLong(&ok);
  return ok ? static_cast<int>(std::clamp<long long>(v, 0, kMaxMacroDelay)) : 0;
}

void CShootControlUI::ShowDirections() {
  // The check's text is the language key of the direction its state stands for.
  if (CControlUI* x = FindSubControl(kXCheck)) x->SetText(IsChecked(kXCheck) ? kLeftText : kRightText);
  if (CControlUI* y = FindSubControl(kYCheck)) y->SetText(IsChecked(kYCheck) ? kUpText : kDownText);
}

void CShootControlUI::ShowBullet() {
  // std::max keeps a negative currentBullet_ from indexing before the events.
  const int b = std::max(currentBullet_, 0);
  const Json::Value pattern = ReadPattern(currentGun_);
  const ShootBullet bullet = GetShootBullet(pattern, b);
  // The stored direction shows even for a zero distance ("down" = left / up).
  const Json::Value& events = Member(pattern, "Events");
  const auto down = [&](int i) { return GetString(Element(events, i), "Action") == "down"; };
  // Bullet b's x direction is read from event b*kEventsPerBullet+2 and its y direction from +3.
  if (auto* x = Typed<COptionUI>(*this, kXCheck, "Option")) x->Selected(down(b * kEventsPerBullet + 2));
  if (auto* y = Typed<COptionUI>(*this, kYCheck, "Option")) y->Selected(down(b * kEventsPerBullet + 3));
  ShowDirections();
  // The edits show the magnitude, and the checks carry the sign.
  if (CControlUI* e = FindSubControl(kXEdit)) e->SetText(std::to_string(std::abs(bullet.dx)));
  if (CControlUI* e = FindSubControl(kYEdit)) e->SetText(std::to_string(std::abs(bullet.dy)));
  if (CControlUI* e = FindSubControl(kDelayEdit)) e->SetText(std::to_string(bullet.delay));
  ShowPicture(currentGun_);
}

void CShootControlUI::ShowPicture(int gun) {
  auto* view = Typed<CShootPatternUI>(*this, kPatternView + std::to_string(gun), CShootPatternUI::kClassName);
  if (view == nullptr) return;
  const Json::Value pattern = ReadPattern(gun);
  std::vector<ShootBullet> bullets;
  for (int b = 0; b < kBullets; ++b) bullets.push_back(GetShootBullet(pattern, b));
  // Only the current gun's view highlights a bullet; the others get -1.
  view->SetBullets(bullets, gun == currentGun_ ? currentBullet_ : -1);
}

void CShootControlUI::SaveBullet(int gun, int bullet) {
  const std::string path = PatternPath(gun);
  if (path.empty() || bullet < 0 || bullet >= kBullets) return;
  Json::Value pattern = ReadPattern(gun);
  // A file that is not a valid event document is replaced by an empty object before the bullet is
  // written.
  if (!IsValidEventDocument(pattern)) pattern = Json::Value(Json::objectValue);
  const int x = EditValue(kXEdit);
  const int y = EditValue(kYEdit);
  // A checked box makes the distance negative, so an x edit of 12 with X checked gives dx -12.
  ShootBullet value{IsChecked(kXCheck) ? -x : x, IsChecked(kYCheck) ? -y : y, EditValue(kDelayEdit)};
  SetShootBullet(pattern, bullet, value);
  // A zero distance keeps the direction the check shows.
  Json::Value& events = MemberRef(pattern, "Events");
  const auto keep = [&](int i, bool down) {
    MemberRef(ElementRef(events, static_cast<Json::ArrayIndex>(i)), "Action") = down ? "down" : "up";
  };
  // Runs after SetShootBullet, so the check's direction is what gets stored even when the distance
  // is zero.
  keep(bullet * kEventsPerBullet + 2, IsChecked(kXCheck));
  keep(bullet * kEventsPerBullet + 4, IsChecked(kXCheck));
  keep(bullet * kEventsPerBullet + 3, IsChecked(kYCheck));
  keep(bullet * kEventsPerBullet + 5, IsChecked(kYCheck));
  // ShowBullet then rereads the file, so the page shows what was stored.
  WriteJsonFile(path, pattern);
  ShowBullet();
}

void CShootControlUI::ResetGun(int gun) {
  const std::string path = PatternPath(gun);
  if (path.empty()) return;
  // Copies the factory file over the gun's file.
  CopyFileAtomic(factoryFolder_ + ShootFileName(gun), path);
  // For the current gun, SelectBullet refreshes the fields and the picture; for other guns, only
  // the picture is redrawn.
  if (gun == currentGun_) SelectBullet(currentBullet_);
  else ShowPicture(gun);
}

bool CShootControlUI::ImportGun(const std::string& path) {
  if (path.empty() || shootFolder_.empty()) return false;
  // The file is imported into the current gun, and its bullet is then shown again.
  if (!ImportShootFile(path, shootFolder_, currentGun_)) return false;
  SelectBullet(currentBullet_);
  return true;
}

bool CShootControlUI::ExportGun(const std::string& path) {
  if (path.empty() || shootFolder_.empty()) return false;
  return ExportShootFile(shootFolder_, currentGun_, path);
}

CShootControlUI* ShootPanelOf(CContainerUI& page) {
  CControlUI* c = page.FindSubControl("ShootControlItem");
  // The panel is found by the control name "ShootControlItem".
  return c == nullptr ? nullptr : static_cast<CShootControlUI*>(c->GetInterface(CShootControlUI::kClassName));
}

void RegisterShootControl() {
  // Both classes are registered so that the dialog builder can create them by class name.
  CDialogBuilder::RegisterControl(CShootControlUI::kClassName, MakeControl<CShootControlUI>);
  CDialogBuilder::RegisterControl(CShootPatternUI::kClassName, MakeControl<CShootPatternUI>);
}

}  // namespace whz
