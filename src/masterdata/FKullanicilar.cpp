#include "masterdata/FKullanicilar.h"

#include "masterdata/DeleteFlow.h"
#include "masterdata/FKullaniciEkle.h"
#include "masterdata/FieldEditors.h"
#include "masterdata/PasswordCodec.h"
#include "ui/Captions.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/Icons.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vt::masterdata {

namespace {

DataGrid::Column gridColumn(const QString& field, const QString& caption, int width, bool check = false,
                            db::RowSetModel::Formatter format = {})
{
    return DataGrid::Column{field, caption, width, check, std::move(format), {}};
}

// Draws the password column's cells with a small "..." button at the right end;
// a click on the button runs `onButton` for the row clicked.
class PasswordCellDelegate : public QStyledItemDelegate {
public:
    PasswordCellDelegate(std::function<bool(int column)> isPasswordColumn,
                         std::function<void(const QModelIndex&)> onButton, QObject* parent)
        : QStyledItemDelegate(parent), m_isPasswordColumn(std::move(isPasswordColumn)),
          m_onButton(std::move(onButton))
    {
    }

    static QRect buttonRect(const QRect& cell)
    {
        const int w = qMin(20, cell.width());
        return QRect(cell.right() - w + 1, cell.top() + 1, w, cell.height() - 2);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_isPasswordColumn(index.column())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem text(option);
        text.rect.setRight(buttonRect(option.rect).left() - 1);
        QStyledItemDelegate::paint(painter, text, index);
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.text = QStringLiteral("...");
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (event->type() == QEvent::MouseButtonRelease && m_isPasswordColumn(index.column())) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->position().toPoint())) {
                m_onButton(index);
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    std::function<bool(int)> m_isPasswordColumn;
    std::function<void(const QModelIndex&)> m_onButton;
};

QString maskedText(const QVariant& value)
{
    return QString(value.toString().size(), QLatin1Char('*'));
}

QString withoutSpaces(QString text)
{
    return text.remove(QLatin1Char(' '));
}

} // namespace

TKullanicilar::TKullanicilar(const db::Connection& data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      Kullanici(data), KSorgu(data)
{
    setObjectName(QStringLiteral("Kullanicilar"));
    setWindowTitle(caption());
    setFixedSize(482, 381);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    Kullanici.setSql(QStringLiteral("SELECT *, ") + data.dialect().roleCaption()
                     + QStringLiteral(" as YETKISI FROM KULLANICILAR where SUBEID=:ID"));
    Kullanici.setUpdateTable(QStringLiteral("KULLANICILAR"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setFixedHeight(29);
    ToolBar1->setMovable(false);
    ToolBar1->setContentsMargins(0, 0, 0, 0);
    ToolBar1->layout()->setContentsMargins(0, 0, 0, 0);
    ToolBar1->layout()->setSpacing(0);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto button = [this](const QString& text, const QString& picture) {
        auto* b = new QToolButton(ToolBar1);
        b->setText(text);
        b->setIcon(icon(picture));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setMinimumWidth(87);
        b->setAutoRaise(true);
        return b;
    };
    auto separator = [this](int width) {
        auto* s = new QWidget(ToolBar1);
        s->setFixedWidth(width);
        ToolBar1->addWidget(s);
    };
    ToolButton1 = button(QStringLiteral("Yeni Kullanıcı"), QStringLiteral("add"));
    ToolButton3 = button(QStringLiteral("Düzenle"), QStringLiteral("edit"));
    ToolButton5 = button(QStringLiteral("Sil"), QStringLiteral("delete"));
    ToolButton7 = button(QStringLiteral("Kapat"), QStringLiteral("close"));
    ToolBar1->addWidget(ToolButton1);
    separator(8);
    ToolBar1->addWidget(ToolButton3);
    separator(8);
    ToolBar1->addWidget(ToolButton5);
    // Stretches so that "Kapat" stays at the right end whatever the captions need.
    auto* gap = new QWidget(ToolBar1);
    gap->setMinimumWidth(8);
    gap->setMaximumWidth(116);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar1->addWidget(gap);
    ToolBar1->addWidget(ToolButton7);

    cxGrid1 = new DataGrid(this);
    cxGrid1->setRowSet(&Kullanici);
    cxGrid1->setColumns({
        gridColumn(QStringLiteral("ADI"), QStringLiteral("Kullanıcı Adı"), 186),
        gridColumn(QStringLiteral("PASSW"), QStringLiteral("Şifre"), 143, false, maskedText),
        gridColumn(QStringLiteral("YETKISI"), QStringLiteral("Yetkisi"), 146),
    });
    cxGrid1->setFooter(QStringLiteral("ADI"), DataGrid::Summary::Count);
    cxGrid1->view()->setItemDelegate(new PasswordCellDelegate(
        [this](int column) { return column == Kullanici.fieldIndex(QStringLiteral("PASSW")); },
        [this](const QModelIndex& index) {
            Kullanici.setCurrentRow(cxGrid1->sourceRow(index.row()));
            cxGrid1DBTableView1PASSWPropertiesButtonClick();
        },
        cxGrid1));

    Kullanici.setParent(this);
    KSorgu.setParent(this);
    const QList<QPair<QObject*, const char*>> names{
        {&Kullanici, "Kullanici"}, {&KSorgu, "KSorgu"}, {ToolBar1, "ToolBar1"}, {ToolButton1, "ToolButton1"},
        {ToolButton3, "ToolButton3"}, {ToolButton5, "ToolButton5"}, {ToolButton7, "ToolButton7"}, {cxGrid1, "cxGrid1"}};
    for (const auto& [object, objectName] : names)
        object->setObjectName(QString::fromLatin1(objectName));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(cxGrid1, 1);

    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
    connect(ToolButton5, &QToolButton::clicked, this, [this] { ToolButton5Click(); });
    connect(ToolButton7, &QToolButton::clicked, this, [this] { ToolButton7Click(); });
}

void TKullanicilar::showBranch(int branchId, const QString& branchName)
{
    // The branch whose users these are, named in the caption.
    setWindowTitle(captionFitting(caption() + QStringLiteral(" : "), branchName, width()));
    Kullanici.close();
    Kullanici.setParam(QStringLiteral("ID"), branchId);
    Kullanici.open();
    sbid = branchId;
}

bool TKullanicilar::listHoldsName(const QString& name) const
{
    const int column = Kullanici.fieldIndex(QStringLiteral("ADI"));
    for (int r = 0; r < Kullanici.recordCount(); ++r) {
        if (Kullanici.valueAt(r, column).toString() == name)
            return true;
    }
    return false;
}

bool TKullanicilar::nameTakenByOther(const QString& name, int id)
{
    KSorgu.close();
    KSorgu.setSql(QStringLiteral("SELECT ID FROM KULLANICILAR WHERE SUBEID=:SUBEID AND ADI=:ADI AND ID<>:ID"));
    KSorgu.setParam(QStringLiteral("SUBEID"), sbid);
    KSorgu.setParam(QStringLiteral("ADI"), name);
    KSorgu.setParam(QStringLiteral("ID"), id);
    KSorgu.open();
    const bool taken = !KSorgu.isEmpty();
    KSorgu.close();
    return taken;
}

std::optional<QString> TKullanicilar::runDialog(TKullaniciEkle& dialog, const std::function<bool(const QString&)>& nameTaken,
                                               const QString& takenText)
{
    // A failed check shows its message and the same dialog again, entries kept.
    for (;;) {
        if (Prompts::instance().execDialog(dialog) != QDialog::Accepted)
            return std::nullopt;
        const QString name = dialog.cxTextEdit1->text();
        if (withoutSpaces(name).isEmpty()) {
            Prompts::instance().error(this, QStringLiteral("Kullanıcı adı boş geçemez."));
            continue;
        }
        if (!checkField(this, fields::userName, name))
            continue;
        if (nameTaken(name)) {
            Prompts::instance().error(this, takenText);
            continue;
        }
        if (!checkField(this, fields::userPassword, dialog.cxTextEdit2->text()))
            continue;
        const std::optional<QString> stored = EncodePassword(dialog.cxTextEdit2->text());
        if (!stored) {
            Prompts::instance().error(this, passwordCharactersError());
            continue;
        }
        return stored;
    }
}

void TKullanicilar::assignRow(const TKullaniciEkle& dialog, const QString& storedPassword)
{
    Kullanici.setValue(QStringLiteral("ADI"), dialog.cxTextEdit1->text());
    Kullanici.setValue(QStringLiteral("PASSW"), storedPassword);
    Kullanici.setValue(QStringLiteral("YETKI"), dialog.cxComboBox1->currentIndex());
    Kullanici.setValue(QStringLiteral("SUBEID"), sbid);
    Kullanici.post();
    Kullanici.close();
    Kullanici.open();
}

void TKullanicilar::ToolButton1Click()
{
    guarded(this, [this] {
        TKullaniciEkle dialog(this);
        const std::optional<QString> stored =
            runDialog(dialog, [this](const QString& name) { return listHoldsName(name); },
                      QStringLiteral("Kullanıcı adı daha önce kullanılmış."));
        if (!stored)
            return;
        if (!Kullanici.isActive())
            Kullanici.open();
        Kullanici.insert();
        assignRow(dialog, *stored);
    });
}

void TKullanicilar::ToolButton3Click()
{
    guarded(this, [this] {
        if (!Kullanici.isActive() || Kullanici.isEmpty())
            return;
        const int id = Kullanici.integer(QStringLiteral("ID"));
        TKullaniciEkle dialog(this);
        dialog.cxTextEdit1->setText(Kullanici.text(QStringLiteral("ADI")));
        dialog.cxTextEdit2->setText(DecodePassword(Kullanici.text(QStringLiteral("PASSW"))));
        const QString role = Kullanici.text(QStringLiteral("YETKISI"));
        dialog.cxComboBox1->setCurrentIndex(role.isEmpty() ? -1 : dialog.cxComboBox1->findText(role));
        const std::optional<QString> stored =
            runDialog(dialog, [this, id](const QString& name) { return nameTakenByOther(name, id); },
                      QStringLiteral("Kullanıcı adı bu şubede daha önce kullanılmış."));
        if (!stored)
            return;
        Kullanici.edit();
        assignRow(dialog, *stored);
        Kullanici.locate(QStringLiteral("ID"), id);
    });
}

void TKullanicilar::ToolButton5Click()
{
    guarded(this, [this] {
        DeleteFlow flow;
        flow.confirmText = QStringLiteral("Kullanıcı siliniyor. Onaylıyor musunuz?");
        flow.doneText = [](const db::Query&) { return QStringLiteral("Kullanıcı silindi."); };
        DeleteCurrentRow(this, Kullanici, flow);
    });
}

void TKullanicilar::ToolButton7Click()
{
    close();
}

void TKullanicilar::cxGrid1DBTableView1PASSWPropertiesButtonClick()
{
    if (!Kullanici.isActive() || Kullanici.isEmpty())
        return;
    Prompts::instance().message(this, DecodePassword(Kullanici.text(QStringLiteral("PASSW"))),
                                QStringLiteral("Kullanıcı Şifresi"), PromptIcon::Information, PromptButton::Ok);
}

} // namespace vt::masterdata
