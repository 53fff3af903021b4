// Drives the application-modal windows a test opens (file dialogs, message
// boxes) from inside their own event loops, one step at a time, each when the
// window has reached the state it waits for.
//
// A step runs once the active modal window is visible and exposed and its
// check holds; checks are polled, so a step never depends on when the window
// happened to appear. A step that does not come within the limit, and any
// modal window once every step has run, is written down as a problem and the
// window is closed: a broken test fails with a message instead of hanging.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>

class QWidget;

class ModalWatcher : public QObject
{
public:
    using Check = std::function<bool(QWidget*)>;
    using Act = std::function<void(QWidget*)>;

    // Starts watching at once; limit is how long each step may wait.
    explicit ModalWatcher(std::chrono::milliseconds limit = std::chrono::seconds(30));

    // Adds a step after the ones already added; what names it in a problem.
    ModalWatcher& then(const QString& what, Check check, Act act);

    // Runs events until every step has run or given up; false when one gave up.
    bool waitForSteps();
    bool stepsDone() const { return m_steps.empty(); }
    // What went wrong: steps that never came, modal windows nobody expected.
    const QStringList& problems() const { return m_problems; }
    QString report() const { return m_problems.join(QLatin1Char('\n')); }

private:
    struct Step
    {
        QString what;
        Check check;
        Act act;
    };

    void poll();
    void giveUp(QWidget* modal);
    static QWidget* shownModal();
    static QString describe(QWidget* window);
    static void close(QWidget* window);

    std::chrono::milliseconds m_limit;
    std::deque<Step> m_steps;
    QStringList m_problems;
    QElapsedTimer m_waiting;
    QTimer m_timer;
};
