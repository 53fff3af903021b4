// TRChart: a line chart that keeps an ordered list of drawing items in data
// units and renders the whole list at a refresh or repaint that finds it or
// the plot's layout changed.
//
// The chart owns its item list and eight scales (Scale1X..Scale4Y). Items are
// drawn on Scale1X and Scale1Y; the further scales start hidden. Appending
// items draws nothing; RefreshPlot() or a repaint by the window system shows
// them. The list's capacity is a whole number of blocks of AllocSize items,
// growing by at least half again when full, and ClearPlot() releases it.
// Lines are one pixel wide, aliased and cut at the plot area's border, so
// the same items always give the same pixels.
//
// With AutoRedraw on, RefreshPlot() repaints the plot area only and a changed
// caption, colour or scale is repainted at once; with AutoRedraw off such
// changes wait, and RefreshPlot() repaints the whole chart.
//
// Its context menu offers the chart's picture and items to whoever connects
// to the menu's actions; the chart itself writes nothing anywhere.
//
// A paint that finds neither changed copies the plot rendered before instead
// of drawing the items again; the pixels are the same either way.
#pragma once

#include "rchart/axisartist.h"
#include "rchart/chartitem.h"
#include "rchart/cursoroverlay.h"
#include "rchart/plotraster.h"
#include "rchart/plotstamp.h"
#include "rchart/rcharterror.h"
#include "rchart/rcolor.h"
#include "rchart/rscale.h"
#include "rchart/scalemap.h"

#include <QStaticText>
#include <QWidget>

#include <array>
#include <optional>
#include <span>
#include <vector>

class ChartMenu;
class QPainter;

class TRChart : public QWidget
{
    Q_OBJECT
public:
    enum TCaptionAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TCaptionAlignment)
    // Horizontal reference of the caption: the widget's edges or the plot area's.
    enum TCaptionAnchorHoriz { cahLeft, cahRight, cahChartLeft, cahChartRight };
    Q_ENUM(TCaptionAnchorHoriz)
    enum TCaptionAnchorVert { cavTop, cavBottom, cavChartTop, cavChartBottom };
    Q_ENUM(TCaptionAnchorVert)
    enum TGridStyle { gsNone, gsLines, gsDotLines };
    Q_ENUM(TGridStyle)
    // What a drag or a wheel step does to the ranges: maNone, nothing. The
    // cursor read-out and the context menu work whatever is chosen here.
    enum TMouseAction { maNone };
    Q_ENUM(TMouseAction)

    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(uint DataColor READ DataColor WRITE SetDataColor)
    Q_PROPERTY(int MarginLeft READ MarginLeft WRITE SetMarginLeft)
    Q_PROPERTY(int MarginRight READ MarginRight WRITE SetMarginRight)
    Q_PROPERTY(int MarginTop READ MarginTop WRITE SetMarginTop)
    Q_PROPERTY(int MarginBottom READ MarginBottom WRITE SetMarginBottom)
    Q_PROPERTY(TCaptionAlignment CaptionAlignment READ CaptionAlignment WRITE SetCaptionAlignment)
    Q_PROPERTY(
        TCaptionAnchorHoriz CaptionAnchorHoriz READ CaptionAnchorHoriz WRITE SetCaptionAnchorHoriz)
    Q_PROPERTY(
        TCaptionAnchorVert CaptionAnchorVert READ CaptionAnchorVert WRITE SetCaptionAnchorVert)
    Q_PROPERTY(int CaptionPosX READ CaptionPosX WRITE SetCaptionPosX)
    Q_PROPERTY(int CaptionPosY READ CaptionPosY WRITE SetCaptionPosY)
    Q_PROPERTY(TGridStyle GridStyle READ GridStyle WRITE SetGridStyle)
    Q_PROPERTY(uint GridColor READ GridColor WRITE SetGridColor)
    Q_PROPERTY(bool AutoRedraw READ AutoRedraw WRITE SetAutoRedraw)
    Q_PROPERTY(int AllocSize READ AllocSize WRITE SetAllocSize)
    Q_PROPERTY(TMouseAction MouseAction READ MouseAction WRITE SetMouseAction)
    Q_PROPERTY(uint ChartColor READ ChartColor WRITE SetChartColor)
    Q_PROPERTY(uint WindColor READ WindColor WRITE SetWindColor)
    Q_PROPERTY(uint ChartFrameColor READ ChartFrameColor WRITE SetChartFrameColor)
    Q_PROPERTY(int ShadowWidth READ ShadowWidth WRITE SetShadowWidth)
    Q_PROPERTY(uint ShadowColor READ ShadowColor WRITE SetShadowColor)

public:
    explicit TRChart(QWidget* parent = nullptr);

    TRScale& Scale1X() { return m_scales[0]; }
    TRScale& Scale1Y() { return m_scales[1]; }
    TRScale& Scale2X() { return m_scales[2]; }
    TRScale& Scale2Y() { return m_scales[3]; }
    TRScale& Scale3X() { return m_scales[4]; }
    TRScale& Scale3Y() { return m_scales[5]; }
    TRScale& Scale4X() { return m_scales[6]; }
    TRScale& Scale4Y() { return m_scales[7]; }

    // Drawing list.
    void ClearPlot();
    void PenMoveTo(double x, double y);
    void PenDrawTo(double x, double y);
    void RefreshPlot();
    int ItemCount() const { return int(m_items.size()); }
    // The drawing list as it stands, in data units; valid until the list
    // next changes.
    std::span<const ChartItem> Items() const { return m_items; }
    // Items the list has room for: whole blocks of AllocSize.
    int ItemCapacity() const { return int(m_items.capacity()); }
    // Colour of the items added from now on; draws nothing.
    TColor DataColor() const { return m_dataColor; }
    void SetDataColor(TColor c) { m_dataColor = c; }

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& text);
    TCaptionAlignment CaptionAlignment() const { return m_captionAlign; }
    void SetCaptionAlignment(TCaptionAlignment a);
    TCaptionAnchorHoriz CaptionAnchorHoriz() const { return m_captionAnchorH; }
    void SetCaptionAnchorHoriz(TCaptionAnchorHoriz a);
    TCaptionAnchorVert CaptionAnchorVert() const { return m_captionAnchorV; }
    void SetCaptionAnchorVert(TCaptionAnchorVert a);
    // Offsets in pixels from the anchor to the caption's top and aligned edge.
    int CaptionPosX() const { return m_captionPosX; }
    void SetCaptionPosX(int px);
    int CaptionPosY() const { return m_captionPosY; }
    void SetCaptionPosY(int px);

    // Margins in pixels between the widget's edges and the plot area;
    // negative values count as 0.
    int MarginLeft() const { return m_margins.left(); }
    void SetMarginLeft(int px);
    int MarginRight() const { return m_margins.right(); }
    void SetMarginRight(int px);
    int MarginTop() const { return m_margins.top(); }
    void SetMarginTop(int px);
    int MarginBottom() const { return m_margins.bottom(); }
    void SetMarginBottom(int px);
    // Pixels of the plot area, frame included; empty when the margins leave
    // no room.
    QRect PlotRect() const;

    TGridStyle GridStyle() const { return m_gridStyle; }
    void SetGridStyle(TGridStyle s);
    TColor GridColor() const { return m_gridColor; }
    void SetGridColor(TColor c);
    bool AutoRedraw() const { return m_autoRedraw; }
    void SetAutoRedraw(bool on) { m_autoRedraw = on; }
    // Block size of the item list; values below 1 are ignored.
    int AllocSize() const { return m_allocSize; }
    void SetAllocSize(int n);
    TMouseAction MouseAction() const { return m_mouseAction; }
    void SetMouseAction(TMouseAction a) { m_mouseAction = a; }
    TColor ChartColor() const { return m_chartColor; }
    void SetChartColor(TColor c);
    TColor WindColor() const { return m_windColor; }
    void SetWindColor(TColor c);
    TColor ChartFrameColor() const { return m_frameColor; }
    void SetChartFrameColor(TColor c);
    // Width in pixels of the shadow below and right of the plot area; 0 for
    // none, negative values count as 0.
    int ShadowWidth() const { return m_shadowWidth; }
    void SetShadowWidth(int px);
    TColor ShadowColor() const { return m_shadowColor; }
    void SetShadowColor(TColor c);

    // The chart's own rendering in widget coordinates, overlays excluded.
    // When area lies within the plot area only the plot area is painted.
    void paintChart(QPainter& painter, const QRect& area);
    // The same picture for vector output: lines stay lines, one path per
    // curve, and nothing is rasterised.
    void paintChartVector(QPainter& painter) const;
    // Offers the chart's picture and data; opened by a right click, the Menu
    // key or Shift+F10.
    ChartMenu* contextMenu() const { return m_menu; }
    // Cursor read-out, off by default. While on and while the mouse is over
    // the plot area, a one-pixel cross-hair in the frame colour marks the item
    // whose X lies nearest to the mouse's, and a boxed label inside the plot
    // area shows the formatter's text for it. Leaving the chart removes both;
    // after the items change the read-out follows them at the same position.
    bool CursorReadout() const { return m_cursor.enabled(); }
    void SetCursorReadout(bool on);
    void SetCursorFormatter(CursorFormatter formatter);
    // Whether pen moves can be marked as well as drawn points (default true).
    bool CursorMarksPenMoves() const { return m_cursor.marksPenMoves(); }
    void SetCursorMarksPenMoves(bool on);
    // As last shown: the marked item's index (-1 for none), the label's text
    // and its rectangle in widget pixels.
    int CursorIndex() const { return m_cursor.index(); }
    QString CursorText() const { return m_cursor.text(); }
    QRect CursorLabelRect() const { return m_cursor.labelRect(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void appendItem(double x, double y, ChartItem::Kind kind);
    void settingChanged();
    void layoutChanged();
    void relayoutScale(int index);
    void relayoutCaption();
    QPoint captionAnchor() const;
    void setMargins(const QMargins& m);
    void paintSurround(QPainter& painter) const;
    void paintMargins(QPainter& painter) const;
    void paintPlot(QPainter& painter);
    void rebuildPlotBackground();
    void paintPlotBackground(QPainter& painter) const;
    PlotStamp plotStamp() const { return {m_plotVersion, m_items.size()}; }
    CursorScene cursorScene() const;
    struct PlotMaps
    {
        ScaleMap x;
        ScaleMap y;
    };
    PlotMaps plotMaps(const QRect& plot) const;
    void moveCursor(std::optional<QPoint> pos);
    void paintCursor(QPainter& painter);

    std::array<TRScale, 8> m_scales;
    std::array<AxisArtist, 8> m_axes;
    std::vector<ChartItem> m_items;
    PlotRaster m_raster;
    QStaticText m_captionText;
    QPoint m_captionPos;
    ChartMenu* m_menu;
    std::uint64_t m_plotVersion = 0;
    std::optional<PlotStamp> m_renderedStamp;
    CursorOverlay m_cursor;

    QString m_caption;
    TColor m_dataColor = clBlack;
    TCaptionAlignment m_captionAlign = taRightJustify;
    TCaptionAnchorHoriz m_captionAnchorH = cahChartRight;
    TCaptionAnchorVert m_captionAnchorV = cavChartTop;
    int m_captionPosX = 0;
    int m_captionPosY = -16;
    QMargins m_margins{60, 20, 20, 40};
    TGridStyle m_gridStyle = gsDotLines;
    TColor m_gridColor = clSilver;
    bool m_autoRedraw = true;
    int m_allocSize = 1000;
    TMouseAction m_mouseAction = maNone;
    TColor m_chartColor = clWhite;
    TColor m_windColor = clBtnFace;
    TColor m_frameColor = clBlack;
    int m_shadowWidth = 0;
    TColor m_shadowColor = clGray;
};

// The enumerators read as plain names, as the chart's settings are written.
using enum TRChart::TCaptionAlignment;
using enum TRChart::TCaptionAnchorHoriz;
using enum TRChart::TCaptionAnchorVert;
using enum TRChart::TGridStyle;
using enum TRChart::TMouseAction;
