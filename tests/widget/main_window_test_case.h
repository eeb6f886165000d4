// The base of the widget tests that load the main window: each test gets a harness of its own.
#pragma once

#include <QObject>

#include <memory>

#include "main_window_harness.h"

namespace testsupport {

class MainWindowTestCase : public QObject {
    Q_OBJECT

protected:
    RecordingDevices& devices() { return *harness_->devices; }

    std::unique_ptr<MainWindowHarness> harness_;

private slots:
    void init() { harness_ = std::make_unique<MainWindowHarness>(); }
    void cleanup() { harness_.reset(); }
};

}  // namespace testsupport
