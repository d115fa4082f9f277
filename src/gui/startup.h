// The start sequence of the program: the application's icon and Qt's texts in French, then the
// main, console and help windows in that order, the event loop, and the windows' end. It sits
// above the windows: none of them includes this file.
#pragma once

#include <functional>

class QApplication;
class QWidget;
class TfKalvores;
class TUpdateEngine;

// The three windows, in the program's order: fKalvores (its FormCreate under the error report),
// fDownload, fHelp; and their end, in the reverse order. The start sequence makes and owns them
// and the update's engine, and hands the main window the engine, the console and the help
// window. `beforeCreate` sees the main window before its FormCreate (the tests set its number
// format there). Tests make the windows the same way.
void CreateWindows(const std::function<void(TfKalvores&)>& beforeCreate = {});
void DestroyWindows();

// The update's engine that the start sequence made with the main window, from CreateWindows to
// DestroyWindows (tests and benchmarks work the interpreter, the timer and the console watch
// through it).
TUpdateEngine& UpdateEngine();

// The console and the help window, made now if the start has not made them yet (it makes them
// just after the main window's first paint): the main window's accessors of them call this.
// The application's icon comes with them (SetApplicationIcon).
void CreateHiddenWindows();

// The application's icon MAINICON, which every window then shows; nothing when it has one.
void SetApplicationIcon();

// What the application carries before any window is made: the program's resources, and Qt's own
// texts (the line edits' context menus, the standard buttons) in French whatever the system's
// language. The first call does it.
void SetUpApplication(QApplication& app);

// Runs the program in `app` and returns the event loop's result. `onShown` is called with the
// main window once it has been shown, before the event loop starts (the start-up measure hooks
// its first paint there).
int RunKalvores(QApplication& app, const std::function<void(QWidget*)>& onShown = {});
