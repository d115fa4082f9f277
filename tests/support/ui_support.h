// Window tests: the recorded dialogs and a main window built as the program builds it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dialogs.h"
#include "test_support.h"

namespace testing_support {

struct TErrorReport {
    std::string title;
    std::string text;
};

// Installs recorders in the dialog seam while it lives; every dialog answers at once.
class TDialogRecorder {
public:
    TDialogRecorder();
    ~TDialogRecorder();

    std::vector<TMessage> messages;
    std::vector<TErrorReport> reports;
    TReportAnswer answer = TReportAnswer::Ok;
    int aborts = 0;

private:
    TDialogs m_saved;
};

// The three windows created in the program's order, in the current folder; deleted at the end.
class TProgram {
public:
    TProgram();  // runs FormCreate under the error report, as main does
    ~TProgram();
};

}  // namespace testing_support
