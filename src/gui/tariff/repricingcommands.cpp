/*
 * Builds the pricing used to re-price booked calls and registers the commands that open the
 * re-pricing and analysis windows. Each command checks the operator's rights before it opens its
 * window. Both windows get a callable that runs pipelinePricing, so every call reads the current
 * layout, intervals and booked lines.
 */
#include "gui/tariff/repricingcommands.h"

#include "core/app/application.h"
#include "core/foundation/menurights.h"
#include "core/records/callbooking.h"
#include "core/records/recordpipeline.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/windowcommands.h"
#include "gui/tariff/frmretroaktivno.h"
#include "gui/tariff/frmtest.h"

#include <functional>

namespace velmora {

BookedCallPricing pipelinePricing(Application &app)
{
    const RecordLayout &layout = app.layoutState().layout();
    PricingInputs in = PricingInputs::fromSite(app.site(), layout.TimeSep1, layout.TimeSep2);
    // The default intervals are loaded into the inputs on each call, not cached.
    loadDefaultIntervals(*app.mainConnection(), in);
    QList<BookedLine> lines;
    // With a running pipeline, the lines come from its booking. Without one, a booking is built on
    // the main connection, and COInArray runs before BookedLines is read.
    if (RecordPipeline *pipeline = app.pipeline()) {
        lines = pipeline->booking().BookedLines();
    } else {
        CallBooking booking(*app.mainConnection(), app.layoutState());
        booking.COInArray();
        lines = booking.BookedLines();
    }
    return BookedCallPricing(in, lines, layout.Pulses);
}

namespace {

// One window per command: a second click brings the open one forward.  The
// rights are asked again here: the analysis also opens from a gesture on
// the main window, which no menu state guards.
template <typename Window>
DeskActions::Handler single(Application *app, const QString &item, std::function<Window *()> make)
{
    // Rights are checked on every click, from the current operator and reading instance. An item
    // that menuRights leaves out counts as allowed, because value defaults to true.
    return [app, item, open = singleWindow(std::move(make))] {
        const OperatorSession &op = app->operatorSession();
        if (menuRights(op.rights(), app->context().ReadingInstance, op.name()).value(item, true))
            open();
    };
}

} // namespace

void registerRepricingCommands(DeskActions &actions, const WindowContext &context)
{
    Application *app = &context.app;
    FrmMain *main = &context.mainWindow;
    // Pricing is not computed at registration; each window receives this lambda and calls it when
    // it needs a pricing.
    const auto pricing = [app] { return pipelinePricing(*app); };
    actions.setHandler(QStringLiteral("MnuRetroAktivno"),
                       single<FrmRetroaktivno>(app, QStringLiteral("MnuRetroAktivno"), [app, main, pricing] {
                           return new FrmRetroaktivno(*app->mainConnection(), pricing, main);
                       }));
    actions.setHandler(QStringLiteral("MnuTest"), single<FrmTest>(app, QStringLiteral("MnuTest"), [app, main, pricing] {
                           return new FrmTest(*app->mainConnection(), pricing, main);
                       }));
}

} // namespace velmora
