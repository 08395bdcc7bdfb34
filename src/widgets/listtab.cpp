#include "listtab.h"

#include "widgets/listgrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalawa {

ListTab::ListTab(const ListTabNames &names, QWidget *parent)
    : QWidget(parent)
    , m_search(new QLineEdit)
    , m_limit(new QLineEdit(QStringLiteral("500")))
    , m_total(new QLabel(QStringLiteral("0")))
    , m_grid(new ListGrid)
    , m_buttons(new QHBoxLayout)
{
    m_search->setObjectName(names.searchField);
    m_limit->setObjectName(names.limitField);
    m_limit->setMaximumWidth(80);
    m_total->setObjectName(names.totalLabel);
    m_grid->setObjectName(names.grid);
    auto *search = new QPushButton(QStringLiteral("Cari"));
    search->setObjectName(names.searchButton);
    search->setDefault(true);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(names.searchCaption));
    top->addWidget(m_search, 1);
    top->addWidget(search);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("Limit View")));
    top->addWidget(m_limit);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("Total Data")));
    top->addWidget(m_total);
    top->addStretch();
    m_buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(m_buttons);
    layout->addWidget(m_grid, 1);

    connect(search, &QPushButton::clicked, this, &ListTab::searchRequested);
    // "Cari" is the tab's default button: Enter in either field searches.
    connect(m_search, &QLineEdit::returnPressed, this, &ListTab::searchRequested);
    connect(m_limit, &QLineEdit::returnPressed, this, &ListTab::searchRequested);
}

QString ListTab::searchKey() const
{
    return m_search->text();
}

QString ListTab::limitText() const
{
    return m_limit->text();
}

bool ListTab::isEmpty() const
{
    return m_grid->result().isEmpty();
}

QVariant ListTab::currentValue(const QString &column) const
{
    return m_grid->currentValue(column);
}

void ListTab::showResult(const ResultSet &result)
{
    m_grid->setResult(result);
    m_total->setText(QString::number(result.rowCount()));
}

QPushButton *ListTab::addButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    m_buttons->insertWidget(m_buttons->count() - 1, button);
    return button;
}

} // namespace kalawa
