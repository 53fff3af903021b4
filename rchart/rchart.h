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
//
// The plot is rendered at the device pixel ratio it is painted at (a HiDPI
// screen's, or an exported image's), so curves and the cursor's cross-hair
// keep one widget pixel's width but follow device pixels; at ratio 1 that is
// exactly the pixels above. A paint at another ratio than the last renders
// the plot again.
//
// Zoom and pan (MouseAction maZoom; off by default) change the ranges of
// Scale1X and Scale1Y as a user asks, in place of the owner; see
// TMouseAction. They are the work of the chart's ChartZoomer, attached to it
// and switched on and off with MouseAction. An optional legend and a per-column decimation of dense
// curves are part of the chart's own rendering, both off by default.
#pragma once

#include "rchart/axisartist.h"
#include "rchart/chartitem.h"
#include "rchart/chartlegend.h"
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
#include <functional>
#include <optional>
#include <span>
#include <vector>

class ChartMenu;
class ChartZoomer;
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
    // What a drag or a wheel step does to the ranges. The cursor read-out and
    // the context menu work whatever is chosen here.
    // - maNone: nothing; wheel, drags and keys go on to the parent, and the
    //   focus policy stays as set.
    // - maZoom: over the plot area, a wheel notch (angleDelta 120) zooms both
    //   axes in or out by kZoomStep about the pointer, so the value under it
    //   stays there; a left drag shows a rubber band and zooms to its data
    //   range on release (an axis the band spans less than kClickPx of keeps
    //   its range, and a band under kClickPx both ways is a click); a middle
    //   drag or a Shift+left drag pans with the pointer; a double click
    //   restores the home ranges. The chart takes focus by a click, and then
    //   +/= and - zoom about the plot's centre, the arrow keys pan by a tenth
    //   of the plot, and Home or Escape restore the home ranges. The keys of
    //   the keyboard read-out (see SetCursorReadout) are not offered.
    // Steps work on the logarithms of a logarithmic axis and follow
    // AxisZoom's rules: an axis stops at MinRange when zooming in and at
    // kZoomOutLimit times its home span when zooming out, refuses a step to a
    // non-positive end or beyond what doubles hold, and an axis whose step is
    // refused keeps its range while the other moves.
    //
    // Home ranges: each axis remembers the range in force when a user step
    // first moves it. Restoring sets those ranges back bit for bit, and the
    // chart then paints as if never zoomed. A range change that does not come
    // from the chart (the owner's setters, a new MinRange that widens the
    // span, a switch of Logarithmic) while the axis is zoomed drops that
    // axis's zoom: the range then in force is its new home, and the other axis
    // keeps its zoom. Setting the very range the user is looking at keeps it.
    enum TMouseAction { maNone, maZoom };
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
    // One wheel notch or zoom key zooms by this factor.
    static constexpr double kZoomStep = 1.25;
    // A drag shorter than this, in pixels, is a click.
    static constexpr int kClickPx = 3;
    // Zooming out stops when an axis spans this many times its home span,
    // counted in decades on a logarithmic axis so that the same number of
    // notches reaches it on either kind. There the home range fills a tenth
    // of the plot, still in sight and found again; any further and the
    // curves shrink to a few pixels over a range that holds nothing.
    static constexpr double kZoomOutLimit = 10.0;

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
    // Switching to maZoom adds click focus to the focus policy; switching
    // back takes away only what was added. Ranges stay as they are.
    void SetMouseAction(TMouseAction a);
    // Whether an axis shows a range a user step put there (see TMouseAction).
    bool Zoomed() const;

    // Legend, none by default: a framed box inside the plot area, one row
    // per entry (a short line in its colour and its name) in Scale1X's font.
    // It is placed in the plot's corner covering the fewest item points
    // (ties: top-right, top-left, bottom-right, bottom-left), chosen again
    // whenever the items, ranges or layout change. Image exports include it.
    void SetLegend(std::vector<LegendEntry> entries);
    const std::vector<LegendEntry>& Legend() const { return m_legend.entries(); }
    // The legend's box in widget pixels: its size, and where it is drawn for
    // the items, ranges and size as they are now. Empty without entries.
    QSize LegendSize() const { return m_legend.boxSize(); }
    QRect LegendRect() const;

    // Per-column decimation of dense curves on screen and in paintChart(),
    // off by default: a curve's successive lines within one pixel column are
    // drawn as one vertical span, so the drawing's cost follows the plot's
    // width rather than the point count. The pixels are exactly those of the
    // full drawing. The vector output always draws every point.
    bool Decimation() const { return m_decimation; }
    void SetDecimation(bool on);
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

    // Where the items are drawn: Scale1X and Scale1Y mapped to the pixels of
    // plot (PlotRect()), counted from its top-left pixel with Y growing
    // downwards. Raster, SVG, cursor read-out and zoom agree on this to the bit.
    struct PlotMaps
    {
        ScaleMap x;
        ScaleMap y;
    };
    PlotMaps plotMaps(const QRect& plot) const;

    // The chart's own rendering in widget coordinates, overlays excluded.
    // When area lies within the plot area only the plot area is painted. The
    // plot is rendered at the painter's device pixel ratio.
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
    // With MouseAction maNone, a chart with keyboard focus also moves the
    // read-out by keys, from item to markable item whatever the mouse does:
    // Left/Right one item, Page Up/Page Down ten back/on, Home/End the
    // first/last, clamped at the ends; with nothing marked the moving keys
    // start at the first item. Escape removes the read-out. The chart takes
    // no focus for this itself: the owner gives it a focus policy (click
    // focus keeps it out of the Tab chain). A mouse move takes the read-out
    // back to the mouse.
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

    // Accessibility. The chart reads as a chart named by its caption,
    // described by its axis ranges followed by the owner's summary, and with
    // the read-out's text as its value while one is shown. The summary is
    // asked for only when a client asks for the description, or after a
    // refresh while accessibility is active; it must not throw or change
    // the chart. Changes of name, description and value are announced to
    // clients while accessibility is active; otherwise they cost nothing.
    void SetAccessibleSummary(std::function<QString()> summary);
    // "X from 0 to 500, Y from -40 to 40." then the summary, if any.
    QString AccessibleDescription() const;

signals:
    // After every range change a user step makes (a zoom, each pan move, a
    // restore), once per step; never for the owner's setters.
    void RangesChanged();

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
    // Whether a paint at another ratio moves the kept raster to it.
    enum class RasterUse { FollowPainter, KeepRatio };
    void paintChartAt(QPainter& painter, const QRect& area, RasterUse use);
    void paintPlot(QPainter& painter, RasterUse use);
    void renderCurves(PlotRaster& raster) const;
    void drawRaster(QPainter& painter, const PlotRaster& raster) const;
    void rebuildPlotBackground();
    void paintRasterBackground(PlotRaster& raster) const;
    void paintPlotBackground(QPainter& painter) const;
    PlotStamp plotStamp() const { return {m_plotVersion, m_items.size()}; }
    CursorScene cursorScene() const;
    PlotMaps rasterMaps(const PlotRaster& raster) const;
    void moveCursor(std::optional<QPoint> pos);
    void paintCursor(QPainter& painter);
    void scaleChanged(int index);
    void relayoutLegend();
    void paintLegend(QPainter& painter, const QRect& box) const;

    bool readoutKey(const QKeyEvent& event);
    void placeCursor();
    void announceValue();
    void announceDescription();

    std::array<TRScale, 8> m_scales;
    std::array<AxisArtist, 8> m_axes;
    std::vector<ChartItem> m_items;
    PlotRaster m_raster;
    QStaticText m_captionText;
    QPoint m_captionPos;
    ChartMenu* m_menu;
    ChartZoomer* m_zoomer;
    std::uint64_t m_plotVersion = 0;
    std::optional<PlotStamp> m_renderedStamp;
    CursorOverlay m_cursor;
    ChartLegend m_legend;
    QRect m_legendBox;
    bool m_decimation = false;

    std::function<QString()> m_summary;
    // As clients were last told; compared only while accessibility is active.
    QString m_announcedValue;
    QString m_announcedDescription;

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
