// Toolkit costs on the offscreen platform: repainting a lit keyboard, building and showing the
// showcase window, and wake-ups of an idle window.
//   key repaint: 126 key buttons whose colours all change, one frame      target <= 1 ms
//   showcase:    build the 300-control skin and show it                   target <= 30 ms
//   idle:        UI-thread wake-ups over 5 s with an open window          target 0

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QTimer>

#include "showcase.h"

namespace whz {
namespace {

constexpr int kKeys = 126;

QApplication& App() {
  static int argc = 1;
  static char name[] = "whz04_ui_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

void BM_RepaintLitKeys(benchmark::State& state) {
  App();
  test::UseProgramSkin();
  QWidget host;
  CPaintManagerUI pm;
  pm.Init(&host);
  auto* grid = new QGridLayout(&host);
  grid->setSpacing(4);
  std::vector<CDeviceKeyButtonUI*> keys;
  for (int i = 0; i < kKeys; ++i) {
    auto* key = new CDeviceKeyButtonUI;
    key->SetText("K" + std::to_string(i));
    key->SetBkColor(0xFF1A1D23);
    key->SetAttribute("lightimage", "file='images/common/key_light.svg'");
    key->setFixedSize(40, 40);
    grid->addWidget(key, i / 21, i % 21);
    keys.push_back(key);
  }
  host.show();
  QCoreApplication::processEvents();
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (int i = 0; i < kKeys; ++i) {
      const QColor c = QColor::fromHsv((i * 7 + frame * 11) % 360, 230, 255);
      keys[static_cast<size_t>(i)]->SetLight(c.rgb() & 0xFFFFFF, 255, true);
    }
    host.repaint();
  }
  state.counters["keys"] = kKeys;
}
BENCHMARK(BM_RepaintLitKeys)->Unit(benchmark::kMillisecond);

void BM_BuildAndShowShowcase(benchmark::State& state) {
  App();
  test::UseProgramSkin();
  size_t controls = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    auto w = std::make_unique<test::ShowcaseWindow>();
    w->Create(nullptr, "showcase", WindowImplBase::kFrameless, QRect(0, 0, 1360, 1040));
    w->ShowWindow();
    w->GetHWND()->repaint();
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    controls = w->GetPaintManager().AllControls().size();
    w.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  state.counters["controls"] = static_cast<double>(controls);
}
BENCHMARK(BM_BuildAndShowShowcase)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_IdleWindowWakeUps(benchmark::State& state) {
  App();
  test::UseProgramSkin();
  test::ShowcaseWindow w;
  w.Create(nullptr, "showcase", WindowImplBase::kFrameless, QRect(0, 0, 1360, 1040));
  w.ShowWindow();
  // Let showing and the first paints settle.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  long wakeUps = 0;
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakeUps; });
  for (auto _ : state) {
    wakeUps = 0;
    QEventLoop loop;
    QTimer::singleShot(5000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
  }
  // The timer that ends the run wakes the thread once.
  state.counters["wakeups"] = static_cast<double>(std::max(0L, wakeUps - 1));
}
BENCHMARK(BM_IdleWindowWakeUps)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace whz
