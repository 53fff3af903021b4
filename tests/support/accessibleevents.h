// Records the accessibility events Qt would hand a screen reader, by way of
// QAccessible's update handler. Only a platform with accessibility (xcb, not
// offscreen) lets it become active; see listening(). While a recorder lives, accessibility counts
// as active (as with a client listening) and every event is kept as its type
// and the object it is about; the previous handler and state come back after.
#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <utility>
#include <vector>

namespace testsupport {

class AccessibleEvents
{
public:
    AccessibleEvents() : m_wasActive(QAccessible::isActive())
    {
        s_events.clear();
        m_previous = QAccessible::installUpdateHandler(&record);
        QAccessible::setActive(true);
    }
    ~AccessibleEvents()
    {
        QAccessible::installUpdateHandler(m_previous);
        QAccessible::setActive(m_wasActive);
        s_events.clear();
    }
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    // Whether the platform lets accessibility be active: the offscreen
    // platform has none, and Qt then sends no event at all.
    bool listening() const { return QAccessible::isActive(); }

    // Events of type about object since the recorder started or was cleared.
    int count(QAccessible::Event type, const QObject* object) const
    {
        return int(std::count_if(s_events.begin(), s_events.end(), [&](const Seen& seen) {
            return seen.first == type && seen.second == object;
        }));
    }
    void clear() { s_events.clear(); }

private:
    using Seen = std::pair<QAccessible::Event, const QObject*>;
    static void record(QAccessibleEvent* event)
    {
        s_events.emplace_back(event->type(), event->object());
    }

    inline static std::vector<Seen> s_events;
    QAccessible::UpdateHandler m_previous;
    bool m_wasActive;
};

} // namespace testsupport
