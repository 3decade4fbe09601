/*
 * The server browser dialog: a single tab holds a tree whose one root, "Database Engine", gets a
 * child row per server name from ListarServidoresSQL. A single-shot timer runs that listing half a
 * second after the first show, so the dialog is already on screen while the wait cursor is up. OK
 * stays disabled until a server row under the root is selected, a double-click accepts only then,
 * and Cancel ends the dialog through reject.
 */
#include "shared/login/ui/UFrmSQLServers.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "shared/login/AccesoLogic.h"

namespace orv {

TFrmSQLServers::TFrmSQLServers(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSQLServers"));
    setWindowTitle(QStringLiteral("Browse for database servers"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabServers"));
    auto *pageLayout = new QVBoxLayout(page);
    auto *label = new QLabel(QStringLiteral("Select the server name to connect to:"), page);
    label->setObjectName(QStringLiteral("Label1"));
    tree_ = new QTreeWidget(page);
    tree_->setObjectName(QStringLiteral("JvTreeView"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    pageLayout->addWidget(label);
    pageLayout->addWidget(tree_, 1);
    pages->addTab(page, QStringLiteral("Available Servers"));

    btnOk_ = new QPushButton(QStringLiteral("OK"), this);
    btnOk_->setObjectName(QStringLiteral("BtnOK"));
    // Starts disabled; updateOk turns it on only after the list has loaded and a server row is
    // selected.
    btnOk_->setEnabled(false);
    btnOk_->setDefault(true);
    auto *btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("BtnCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    resize(380, 340);

    timerLoad_ = new QTimer(this);
    timerLoad_->setObjectName(QStringLiteral("TimerLoad"));
    timerLoad_->setSingleShot(true);
    timerLoad_->setInterval(500);
    // load runs once per dialog, because showEvent starts this timer only while loaded_ is still
    // false.
    connect(timerLoad_, &QTimer::timeout, this, &TFrmSQLServers::load);
    connect(tree_, &QTreeWidget::currentItemChanged, this, &TFrmSQLServers::updateOk);
    connect(tree_, &QTreeWidget::itemClicked, this, &TFrmSQLServers::updateOk);
    // Guarded by OK's state, so double-clicking the root or an empty tree never accepts.
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { if (btnOk_->isEnabled()) accept(); });
    connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmSQLServers::reject);
}

void TFrmSQLServers::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!loaded_)
        timerLoad_->start();
}

void TFrmSQLServers::load()
{
    timerLoad_->stop();
    // The old items, root included, are deleted here before a new root is made, so root_ never
    // points at a freed item.
    tree_->clear();
    root_ = new QTreeWidgetItem(tree_, QStringList{QStringLiteral("Database Engine")});
    root_->setIcon(0, style()->standardIcon(QStyle::SP_DriveNetIcon));
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The listing blocks until it returns, which is why the wait cursor is set around it and
        // restored before the tree is filled.
        const QStringList servers = ListarServidoresSQL();
        QGuiApplication::restoreOverrideCursor();
        for (const QString &s : servers) {
            auto *item = new QTreeWidgetItem(root_, QStringList{s});
            item->setIcon(0, style()->standardIcon(QStyle::SP_ComputerIcon));
        }
    }
    root_->setExpanded(true);
    loaded_ = true;
    updateOk();
}

QString TFrmSQLServers::selectedServer() const
{
    const QTreeWidgetItem *item = tree_->currentItem();
    // Only a selected direct child of the root counts; the root itself, no current item, or a
    // current but unselected item all give an empty string.
    if (!item || !item->isSelected() || item == root_ || item->parent() != root_)
        return {};
    return item->text(0);
}

void TFrmSQLServers::updateOk()
{
    // Before load finishes, or with only the root selected, this leaves OK disabled.
    btnOk_->setEnabled(loaded_ && !selectedServer().isEmpty());
}

} // namespace orv
