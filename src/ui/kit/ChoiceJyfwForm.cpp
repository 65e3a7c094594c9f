/*
 * Lets the user tick business scopes in a grid and turns the ticks into one text. The constructor
 * loads the scopes for the given text; the OK button and a double click both lead to confirm,
 * which composes the result from the model's rows, while the exit button rejects. The caller reads
 * the text after the dialog was accepted.
 */
#include "ui/kit/ChoiceJyfwForm.h"

#include "services/SmallDialogs.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/GridModel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

TFormChoiceJyfw::TFormChoiceJyfw(QWidget *owner, Connection &db, const QString &scopeText) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormChoiceJyfw"));
    setWindowTitle(QStringLiteral("<<经营范围>>选择"));
    m_model = new GridModel(this);
    m_model->setClientDataSet(true);
    m_model->setInsertAllowed(false);
    m_model->setRowSet(BusinessScopes(db, scopeText));
    GridColumn xz = MakeColumn(QStringLiteral("XZ"), QStringLiteral("选择"), 40);
    xz.checkBox = true;
    xz.titleColor = Qt::blue;
    m_model->setColumns({xz, MakeColumn(QStringLiteral("BM"), QStringLiteral("经营范围|编码"), 60, true),
                         MakeColumn(QStringLiteral("MC"), QStringLiteral("经营范围|名称"), 260, true)});
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));

    auto *ok = new QPushButton(QStringLiteral("确定[&O]"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    auto *exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    exit->setObjectName(QStringLiteral("btExit"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the grid could
    // then press one of them.
    ok->setAutoDefault(false);
    exit->setAutoDefault(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    layout->addLayout(buttons);
    resize(420, 400);

    connect(ok, &QPushButton::clicked, this, &TFormChoiceJyfw::confirm);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TFormChoiceJyfw::confirm);
}

void TFormChoiceJyfw::confirm()
{
    const QString text = ComposeScopeText(m_model->rowSet());
    // With nothing composed the dialog stays open and m_text keeps its value. Otherwise the text
    // is stored before accept, so it is ready when exec returns.
    if (text.isEmpty())
        return;
    m_text = text;
    accept();
}

} // namespace meddesk
