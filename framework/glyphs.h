#pragma once
#include <QIcon>
#include <QString>

// The command buttons' glyphs: one small icon set drawn for this project,
// painted as vectors so that it needs no image plugin. Each glyph has its
// two states, normal and disabled (greyed).
//
// Names: "novo", "altera", "exclui", "localiza", "pesquisa", "filtro",
// "imprime", "sair", "grava", "ok", "cancela". An unknown name gives a null icon.
QIcon commandGlyph(const QString &name);
QStringList commandGlyphNames();
