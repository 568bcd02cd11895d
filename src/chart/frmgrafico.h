#pragma once

#include <QMainWindow>

struct Ambiente;
class Ingressi;
class TelaGrafico;
class QImage;

// frmGrafico: F1 and Ft side by side on one frequency axis. The inputs are read once, when
// the window is made; it keeps that drawing until it is closed, and deletes itself on close.
class FrmGrafico : public QMainWindow
{
    Q_OBJECT

public:
    FrmGrafico(Ambiente &ambiente, const Ingressi &ingressi, QWidget *parent = nullptr);

    // The drawing as made at load, at the drawing area's logical size: what Esporta writes.
    const QImage &immagine() const;

public slots:
    void mnuEsporta_Click();
    void mnuChiudi_Click();
    void mnuInfo_Click();

protected:
    void showEvent(QShowEvent *evento) override;

private:

    Ambiente &m_ambiente;
    TelaGrafico *m_picCanvas = nullptr;
    bool m_centrata = false;
};
