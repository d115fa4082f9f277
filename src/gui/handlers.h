// Binding a control's signal to a window's handler without telling a screen reader that the
// control drives the whole window.
#pragma once

#include <QObject>
#include <QWidget>

// Qt's accessibility takes every receiver of a button's click (or of a line edit's change) for an
// object that the control drives, and a screen reader would hear that "Calculer" controls the
// main window. The handlers are therefore bound through a plain object that the window owns,
// which no screen reader sees.
inline QObject* HandlerContext(QWidget* window) {
    static const char* const kName = "kalvores_handlers";
    if (auto* context = window->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly)) return context;
    auto* context = new QObject(window);
    context->setObjectName(QLatin1String(kName));
    return context;
}

template <typename Sender, typename Signal, typename Window>
void BindHandler(Sender* sender, Signal signal, Window* window, void (Window::*handler)()) {
    QObject::connect(sender, signal, HandlerContext(window), [window, handler] { (window->*handler)(); });
}
