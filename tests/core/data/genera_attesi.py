#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the golden reports of NTC 2018 and of the measurements, computed apart from the program: float32 emulated with
struct, the texts written out here. Run from this folder: python3 genera_attesi.py"""
import math
import struct


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def g7(x, sep):
    # Qt's 'g' with 7 significant digits: no trailing zeros, exponent as E+07 beyond the range.
    s = '%.7g' % x
    if 'e' in s:
        mant, exp = s.split('e')
        s = mant + 'E' + exp[0] + exp[1:].rjust(2, '0')
    return s.replace('.', sep)


A18 = "[A] : Ammassi rocciosi affioranti o terreni molto rigidi caratterizzati da valori di velocità delle onde di taglio superiori a 800 m/s, eventualmente comprendenti in superficie terreni di caratteristiche meccaniche più scadenti con spessore massimo pari a 3 m."
B18 = "[B] : Rocce tenere e depositi di terreni a grana grossa molto addensati o terreni a grana fina molto consistenti, caratterizzati da un miglioramento delle proprietà meccaniche con la profondità e da valori di velocità equivalente compresi tra 360 m/s e 800 m/s."
C18 = "[C] : Depositi di terreni a grana grossa mediamente addensati o terreni a grana fina mediamente consistenti con profondità del substrato superiori a 30 m, caratterizzati da un miglioramento delle proprietà meccaniche con la profondità e da valori di velocità equivalente compresi tra 180 m/s e 360 m/s."
D18 = "[D] : Depositi di terreni a grana grossa scarsamente addensati o di terreni a grana fina scarsamente consistenti, con profondità del substrato superiori a 30 m, caratterizzati da un miglioramento delle proprietà meccaniche con la profondità e da valori di velocità equivalente compresi tra 100 e 180 m/s."
E18 = "[E] : Terreni con caratteristiche e valori di velocità equivalente riconducibili a quelle definite per le categorie C o D, con profondità del substrato non superiore a 30 m."
SI = "<=50%, da cui se ne deduce vulnerabilità ad effetti di amplificazione sismica locale per doppia risonanza."
NO = "> 50%, da cui si deduce che si possono ragionevolmente escludere effetti di amplificazione sismica locale per doppia risonanza."


def categoria(vs1, vs2, h):
    if vs2 >= 800:
        V = vs1
    elif h < 30:
        V = f32(30.0 / (h / vs1 + (30.0 - h) / vs2))
    else:
        V = vs1
    if vs1 >= 800 and vs2 >= 800:
        return V, A18, ", substrato affiorante"
    prof = None
    if vs2 >= 800 and h <= 30:
        prof = "entro"
    if vs2 >= 800 and h <= 3:
        c = A18
    elif V < 100:
        c = "RSL"
    elif vs2 >= 800 and h <= 30 and V <= 360:
        c = E18
    elif V < 180:
        c = D18
    elif V <= 360:
        c = C18
    else:
        c = B18
    return V, c, prof


def rapporto(sep, H, C1, struttura, h_txt, vs1_txt, vs2_txt, lito1, lito2):
    h = f32(float(h_txt.replace(',', '.')))
    vs1 = f32(float(vs1_txt.replace(',', '.')))
    vs2 = f32(float(vs2_txt.replace(',', '.')))
    T1 = f32(f32(C1) * H ** 0.75)
    F1 = f32(1.0 / T1)
    V, cat, prof = categoria(vs1, vs2, h)
    if prof == "entro":
        prof = ", substrato (Vs\u2265800 m/s) a " + h_txt + " m da piano fondale"
    elif prof is None:
        prof = ", substrato oltre 30 m (H=30 m)"
    A = f32(10.0 * math.log(vs2 / vs1) / math.log(10.0))
    Ft = f32(vs1 / (4.0 * h))
    d = (Ft - F1) / F1 * 100 if Ft >= F1 else (F1 - Ft) / Ft * 100
    d = round(d)  # half to even, as Python does
    nota = " (muratura, mista, ecc.)" if struttura == "altra tipologia" else ""
    p = "\u2022 "
    righe = [
        "1.PREMESSA",
        "Il seguente rapportino ha lo scopo di stimare il fenomeno della doppia risonanza fabbricato/terreno, responsabile della maggior parte dei danni in caso di sisma.",
        "Questa è solo una prima approssimazione del fenomeno, a scopo prevalentemente didattico;  si ricorda che per un'analisi specifica è necessaria l'esecuzione di prove sperimentali sia sul fabbricato che sul terreno (ad esempio con il tromografo).",
        "",
        "2.ANALISI DEL FABBRICATO",
        "La stima del periodo del modo di vibrare principale nella direzione in esame (T1) viene fatta secondo l'analisi lineare statica (paragrafo C7.3.3.2 Circolare n. 7/2019, NTC 2018) alle condizioni che questo non superi 2.5\u00b7Tc o Td e che la costruzione sia regolare in altezza, viene fatta per costruzioni civili e industriali con altezza non superiore ai 40 m, con massa uniformemente distribuita lungo l'altezza medesima.",
        "",
        "Caratteristiche del fabbricato:",
        p + "Altezza da piano fondale H=" + g7(H, sep) + " m",
        p + "Struttura a telaio in " + struttura + nota,
        p + "Periodo T1= " + g7(T1, sep) + " s",
        p + "Frequenza di risonanza F1= " + g7(F1, sep) + " Hz",
        "",
        "Caratteristiche del terreno (bi-strato):",
        p + "I  strato (da 0 m a " + h_txt + " m da piano fondazione): " + lito1 + " con Vs=" + vs1_txt + "m/s",
        p + "II strato (da " + h_txt + " m da piano fondazione in poi): " + lito2 + " con Vs=" + vs2_txt + "m/s",
        p + "Velocità equivalente onde di taglio (punto 3.2.2 NTC 2018) Vs,eq=" + g7(V, sep) + " m/s" + prof
        + " a cui è associabile la categoria di sottosuolo " + cat,
        p + "Ampiezza teorica del picco di risonanza=" + g7(A, sep) + " dB",
        p + "Frequenza di risonanza del terreno Ft=" + g7(Ft, sep) + " Hz",
        "",
        "3.VERIFICA DOPPIA RISONANZA FABBRICATO/TERRENO",
        "In conclusione, essendo la frequenza di risonanza del fabbricato T1= " + g7(F1, sep) + " Hz e quella del terreno Ft="
        + g7(Ft, sep) + " Hz, si avrà una differenza percentuale pari a " + str(d) + " % " + (SI if d <= 50 else NO),
    ]
    return "".join(r + "\r\n" for r in righe)


for suffisso, sep in (("it", ","), ("en", ".")):
    with open("ntc2018_avvio.%s.txt" % suffisso, "w", encoding="utf-8", newline="") as f:
        f.write(rapporto(sep, 8, 0.05, "altra tipologia", "10", "100", "300",
                         "argille sature scadenti, torbe", "sabbie addensate e ghiaie"))
    # 15 m at 300 m/s over 800 m/s: B under NTC 2008, E under NTC 2018.
    with open("ntc2018_substrato_15.%s.txt" % suffisso, "w", encoding="utf-8", newline="") as f:
        f.write(rapporto(sep, 8, 0.05, "altra tipologia", "15", "300", "800",
                         "sabbie addensate e ghiaie", "marna"))


# With field measurements (NTC 2008): the report above plus the comparison on measured values.
def differenza(ft, f1):
    d = (ft - f1) / f1 * 100 if ft >= f1 else (f1 - ft) / ft * 100
    return round(d)


def confronto(fb, f0, sigma):
    d = differenza(f0, fb)
    basso, alto = max(f0 - sigma, 1e-6), f0 + sigma
    db, da = differenza(basso, fb), differenza(alto, fb)
    lo, hi = min(db, da), max(db, da)
    if basso <= fb <= alto:
        lo = 0
    lo, hi = min(lo, d), max(hi, d)
    esito = "incerto" if lo <= 50 < hi else ("SI" if d <= 50 else "NO")
    return d, lo, hi, esito


def sezione_misure(sep, F1, f0, sigma, A0, nw, nome, aff, chiari, fl, ftr):
    p = "\u2022 "
    m = lambda x: g7(x, sep)
    righe = ["", "4.VERIFICA CON DATI SPERIMENTALI",
             "Misura di rumore ambientale a stazione singola (rapporto spettrale H/V) dal file \u00ab" + nome + "\u00bb, "
             + str(nw) + " finestre.",
             p + "Frequenza fondamentale del terreno misurata f0=" + m(f0) + " \u00b1 " + m(sigma) + " Hz",
             p + "Ampiezza del picco H/V A0=" + m(A0),
             p + "Criteri SESAME (2004): curva affidabile: %d su 3; picco chiaro: %d su 6, ne servono 5" % (aff, chiari)]
    esiti = []
    for nomef, fb in (("frequenza stimata F1=", F1), ("frequenza misurata in direzione longitudinale F=", fl),
                      ("frequenza misurata in direzione trasversale F=", ftr)):
        d, lo, hi, esito = confronto(fb, f0, sigma)
        esiti.append(esito)
        r = p + "Fabbricato, " + nomef + m(fb) + " Hz: differenza percentuale " + str(d) + " %"
        if lo != hi:
            r += " (da %d %% a %d %% entro f0 \u00b1 \u03c3f)" % (lo, hi)
        r += ", doppia risonanza: " + {"SI": "SI", "NO": "NO", "incerto": "incerta"}[esito]
        if fb < f0:
            r += " (frequenza del fabbricato inferiore a quella del terreno)"
        righe.append(r)
    if "SI" in esiti:
        righe.append("In conclusione, sulla base delle misure sperimentali la differenza percentuale risulta " + SI)
    elif "incerto" in esiti:
        righe.append("In conclusione, sulla base delle misure sperimentali l'esito è incerto: entro l'incertezza della frequenza del terreno (f0 \u00b1 \u03c3f) la differenza percentuale comprende la soglia del 50%, per cui non si possono escludere effetti di amplificazione sismica locale per doppia risonanza.")
    else:
        righe.append("In conclusione, sulla base delle misure sperimentali la differenza percentuale risulta " + NO)
    return "".join(r + "\r\n" for r in righe)


for suffisso, sep in (("it", ","), ("en", ".")):
    with open("normale_avvio.%s.txt" % suffisso, encoding="utf-8", newline="") as f:
        base = f.read()  # the first version's report, itself checked independently
    F1 = f32(1.0 / f32(f32(0.05) * 8 ** 0.75))
    with open("misure_avvio.%s.txt" % suffisso, "w", encoding="utf-8", newline="") as f:
        f.write(base + sezione_misure(sep, F1, f32(2.35), f32(0.12), f32(4.2), 42, "sito1.hv", 3, 5,
                                      f32(3.9), f32(3.6)))
