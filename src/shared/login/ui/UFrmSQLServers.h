#pragma once
// The server browser of the connection dialog: the database servers found on this machine, one
// of which the operator picks.
#include <QDialog>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;
class QTimer;

namespace orv {

class TFrmSQLServers : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSQLServers(QWidget *parent = nullptr);

    bool loaded() const { return loaded_; }
    // The chosen server, empty when the root or nothing is selected.
    QString selectedServer() const;

    void reject() override { done(2); }   // Cancel answers 2, as in every dialog of the system

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void updateOk();

    QTreeWidget *tree_ = nullptr;
    QPushButton *btnOk_ = nullptr;
    QTimer *timerLoad_ = nullptr;
    QTreeWidgetItem *root_ = nullptr;
    bool loaded_ = false;
};

} // namespace orv
