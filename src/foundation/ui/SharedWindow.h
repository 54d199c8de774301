#pragma once

#include <QCoreApplication>
#include <QPointer>

namespace hof {

// The one window of a kind the whole program shares (the message box, the
// calendar): made on first use and deleted when the application ends. A
// window that ends itself (deleteLater) is seen as gone at once through
// forget(), so the next use makes a fresh one. T makes SharedWindow<T> a
// friend when its constructor is private.
template <class T> class SharedWindow
{
public:
    static T *instance()
    {
        QPointer<T> &window = slot();
        if (!window) {
            window = new T;
            static const bool cleanupRegistered = (qAddPostRoutine(&deleteAtEnd), true);
            Q_UNUSED(cleanupRegistered);
        }
        return window;
    }

    // Lets go of the window when it is the one held.
    static void forget(const T *window)
    {
        QPointer<T> &held = slot();
        if (held == window)
            held = nullptr;
    }

private:
    static QPointer<T> &slot()
    {
        static QPointer<T> window;
        return window;
    }
    static void deleteAtEnd() { delete slot().data(); }
};

} // namespace hof
