#pragma once
// The console's start sequence and its close, without windows. The main window supplies the
// login and the few things only a window can do (StartupUi); the subsystems plug in through
// ConsoleSubsystems; the database reads go through ConsoleData.
//
// The sequence runs in one go (inside one timer event of the main window), so no station line and
// no station tick is handled before it ends. It stops at the first failing step. A failed start
// is undone before the operator sees it: the timers stop, the server socket closes, the station
// lists are dropped (so the close saves nothing half-loaded), and the caller ends the program. The
// console is never left running half-started, listening without its stations.
#include "console/core/ConsoleSettings.h"
#include "console/app/ConsoleSubsystems.h"
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

class QTcpServer;

namespace orv {

class ServidorPuestos;

class StartupUi {
public:
    virtual ~StartupUi() = default;
    // The login dialog, modal: the operator's name, or nothing when it was cancelled.
    virtual std::optional<QString> login() = 0;
    virtual void showOperator(const QString &name) = 0;
    virtual void lockUpdates(bool /*locked*/) {}
    virtual void processEvents() {}
    virtual int activeLanguage() const = 0;
    virtual void setLanguage(int oneBased) = 0;
};

class ConsoleStartup : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 2229;

    enum class Result { Started, Cancelled, Failed };

    ConsoleStartup(ConsoleSubsystems &subsystems, ConsoleData &data, QObject *parent = nullptr);
    ~ConsoleStartup() override;

    void setPort(quint16 port) { port_ = port; }
    quint16 port() const { return port_; }

    Result run(StartupUi &ui);
    // After Failed: the text for the operator (the database's text, or the socket's); the port
    // when it was the server socket that failed, else 0.
    QString errorText() const { return errorText_; }
    quint16 failedPort() const { return failedPort_; }
    // Names of the steps run, in order (the last one is the one that failed).
    QStringList steps() const { return steps_; }
    bool started() const { return started_; }
    const StartOptions &options() const { return options_; }
    QString operatorName() const { return operator_; }

    QTcpServer *server() const;
    QTimer *timerPuestos() { return &timerPuestos_; }
    QTimer *timerAutoGuardar() { return &timerAutoGuardar_; }
    QTimer *timerFranjas() { return &timerFranjas_; }

    // Closing: timers stopped, socket closed, every station saved (progress reported when there
    // are more than ten). Returns false when the start never got as far as the station lists
    // (nothing was saved; the caller writes no layout). A station that fails to save does not stop
    // the others; the texts are collected in saveErrors().
    struct Progress {
        std::function<void(int total)> begin;
        std::function<void(int done, int total)> step;
        std::function<void()> end;
    };
    bool shutdown(const Progress &progress = {});
    QStringList saveErrors() const { return saveErrors_; }
    static constexpr int ProgressThreshold = 10;

private:
    void step(const char *name, const std::function<void()> &fn);
    void undo();
    ConsoleSubsystems &subs_;
    ConsoleData &data_;
    ServidorPuestos *server_ = nullptr;
    QTimer timerPuestos_, timerAutoGuardar_, timerFranjas_;
    quint16 port_ = DefaultPort;
    QStringList steps_;
    QString errorText_;
    quint16 failedPort_ = 0;
    QString operator_;
    StartOptions options_;
    bool started_ = false;
    bool ran_ = false;
    bool closed_ = false;
    QStringList saveErrors_;
};

} // namespace orv
