#include "tests/support/modalwatcher.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

namespace {

// How often the active modal window is looked at; short beside any limit.
constexpr int kPollMs = 10;

} // namespace

ModalWatcher::ModalWatcher(std::chrono::milliseconds limit) : m_limit(limit)
{
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
    m_waiting.start();
    m_timer.start(kPollMs);
}

ModalWatcher& ModalWatcher::then(const QString& what, Check check, Act act)
{
    if (m_steps.empty())
        m_waiting.restart();
    m_steps.push_back({what, std::move(check), std::move(act)});
    return *this;
}

bool ModalWatcher::waitForSteps()
{
    // Twice the limit: a step that gives up ends the wait well before.
    if (!QTest::qWaitFor([this] { return stepsDone(); }, int(2 * m_limit.count())))
        giveUp(shownModal());
    return m_problems.isEmpty();
}

void ModalWatcher::poll()
{
    QWidget* modal = shownModal();
    if (m_steps.empty()) {
        if (modal) {
            m_problems << QStringLiteral("unexpected %1").arg(describe(modal));
            close(modal);
        }
        return;
    }
    if (modal && m_steps.front().check(modal)) {
        const Step step = std::move(m_steps.front());
        m_steps.pop_front();
        m_waiting.restart();
        step.act(modal);
        return;
    }
    if (m_waiting.elapsed() > m_limit.count())
        giveUp(modal);
}

void ModalWatcher::giveUp(QWidget* modal)
{
    m_problems << QStringLiteral("no %1 within %2 ms; the modal window was %3")
                      .arg(m_steps.front().what)
                      .arg(m_limit.count())
                      .arg(modal ? describe(modal) : QStringLiteral("none"));
    m_steps.clear();
    if (modal)
        close(modal);
}

// The active modal window once it can be seen and used, else null.
QWidget* ModalWatcher::shownModal()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || !modal->windowHandle() ||
        !modal->windowHandle()->isExposed())
        return nullptr;
    return modal;
}

QString ModalWatcher::describe(QWidget* window)
{
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle(),
             window->objectName());
}

// A dialog is rejected, as Escape would; a message box without an escape
// button ignores a plain close.
void ModalWatcher::close(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->done(QDialog::Rejected);
    else
        window->close();
}
