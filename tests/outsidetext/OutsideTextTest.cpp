// Texts from outside with markup in them (a stored flight's aircraft and airports, the
// simulator's airports, runways and weather, the account's address, a camera's name and
// failure, the update feed's version) in every view that shows them: each view, and each
// tooltip it has, paints the text as written and loads nothing it names.

// Before any Qt header: the script has a member named like a Qt keyword macro.
#include "tests/flight/FlightScript.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QMessageBox>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTemporaryDir>
#include <QToolTip>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <functional>
#include <memory>
#include <tuple>

#include "account/views/AccountSheet.h"
#include "account/views/FeedbackWindow.h"
#include "app/views/ContentView.h"
#include "app/views/UpdateResultBox.h"
#include "flightbar/FlightBarController.h"
#include "flightbar/views/FlightBarView.h"
#include "flightbar/views/MapPane.h"
#include "flightbar/views/RunwaysPane.h"
#include "review/PilotReview.h"
#include "review/views/ElidedLabel.h"
#include "review/views/FlightDetailsPane.h"
#include "review/views/ReviewPane.h"
#include "scoring/PilotRatingOverview.h"
#include "tests/account/AccountFakes.h"
#include "tests/views/QtTestApp.h"

namespace {

using namespace jovra;

// Every run of text painted on it, whatever drew it: a plain text, a style, or a
// rich-text document, which paints markup's words without their tags.
class PaintedText : public QPaintDevice {
public:
    explicit PaintedText(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const QStringList& runs() const { return engine_.runs; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { runs << item.text(); }
        Type type() const override { return User; }
        QStringList runs;
    };
    mutable Engine engine_;
    QSize size_;
};

QStringList painted(QWidget& widget) {
    PaintedText device(widget.size());
    QPainter painter(&device);
    widget.render(&painter);
    painter.end();
    return device.runs();
}

// What the tooltip shows once the pointer rests on `widget` at `at`; nothing when none shows.
QStringList tooltip(QWidget& widget, QPoint at) {
    QHelpEvent rest(QEvent::ToolTip, at, widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &rest);
    if (!QToolTip::isVisible()) return {};
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "qtooltip_label" && top->isVisible()) return painted(*top);
    return {};
}

// Watches one file for being opened.
class OpenWatch {
public:
    explicit OpenWatch(const QString& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        watching_ = fd_ >= 0 && inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN) >= 0;
    }
    ~OpenWatch() {
        if (fd_ >= 0) close(fd_);
    }
    bool watching() const { return watching_; }
    bool opened() const {
        alignas(inotify_event) char events[4096];
        return read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
    bool watching_ = false;
};

// The stored flights of a pilot who landed five times, every text of them `text`.
std::vector<FlightRecord> flightsNamed(const std::string& text) {
    static const FlightRecord landing = recordFlights(FlightScript::cleanLanding().samples()).at(0);
    std::vector<FlightRecord> flights;
    for (int day = 0; day < 5; ++day) {
        FlightRecord r = landing;
        r.id = Uuid::random();
        r.startedAt -= std::chrono::hours(24 * day);
        if (r.endedAt) *r.endedAt -= std::chrono::hours(24 * day);
        r.aircraftICAO = r.aircraftTail = r.departureIdent = r.arrivalIdent = text;
        flights.push_back(std::move(r));
    }
    return flights;
}

// The simulator's picture near Heathrow, every airport, runway and weather text `text`.
FlightFeed::Snapshot reportsNamed(const std::string& text) {
    FlightFeed::Snapshot s;
    s.position = FlightFeed::Position{51.4775, -0.41, 268.0};
    AirportReport report;
    report.indexReady = report.scanFinished = true;
    report.originLatitude = 51.4775;
    report.originLongitude = -0.41;
    report.airports = {{text, 51.4706, -0.4619}, {"EGWU", 51.553, -0.4182}};
    report.runways = {{0, text, text, 50, 51.4775, -0.485, 51.4777, -0.4333}};
    s.airports = report;
    s.weather = WeatherReport{WeatherConditions{250, 14, 1012.6, 10, 11.4}, MetarReport{text, text}};
    return s;
}

struct Sources : FlightBarSources {
    FlightFeed::Snapshot flight;
    FlightFeed::Snapshot flightSnapshot() override { return flight; }
    std::optional<BlackBoxStatus> reviewStatus() override { return std::nullopt; }
};

struct StillTimers : FlightBarTimers {
    double uptime() override { return 1000; }
    void startRepeating(double, std::function<void()>) override {}
    void stopRepeating() override {}
    void after(double, std::function<void()>) override {}
};

// A view on screen, and where its own tooltips are besides the widgets' tooltips.
struct Shown {
    std::shared_ptr<void> keep;  // what the view draws from
    QWidget* root = nullptr;
    std::vector<std::pair<QWidget*, QPoint>> rests;
};

Shown onScreen(std::shared_ptr<void> keep, QWidget* root, QSize size) {
    root->resize(size);
    root->show();
    QApplication::processEvents();
    return {std::move(keep), root, {}};
}

Shown review(const std::string& text, const ReviewScreen& screen) {
    auto flights = std::make_shared<std::vector<FlightRecord>>(flightsNamed(text));
    auto* pane = new ReviewPane(
        PilotReview::summarise(*flights, RatingConfiguration{}),
        [flights](const Uuid& id, PilotReview::DetailsCompletion done) {
            for (const auto& r : *flights)
                if (r.id == id) return done(PilotReview::details(r, *flights));
            done(std::nullopt);
        },
        [flights](PilotReview::RatingCompletion done) {
            done(PilotRatingOverview::make(*flights, RatingConfiguration{}));
        });
    pane->showScreen(screen);
    auto keep = std::make_shared<std::pair<decltype(flights), std::unique_ptr<QWidget>>>(flights, pane);
    return onScreen(keep, pane, {616, 900});
}

// The details of the newest flight, every disclosure open, or its approach replay.
Shown details(const std::string& text, bool replay) {
    auto flights = std::make_shared<std::vector<FlightRecord>>(flightsNamed(text));
    auto pane = std::make_shared<FlightDetailsPane>(
        flights->front().id, "HISTORY",
        [flights](Uuid, std::function<void(std::optional<PilotReview::FlightDetails>)> done) {
            done(PilotReview::details(flights->front(), *flights));
        },
        [] {});
    Shown shown = onScreen(pane, pane.get(), {620, 900});
    for (auto* b : pane->findChildren<QAbstractButton*>())
        if (b->text() == "Why this score?" || b->text() == "Based on") b->click();
    if (replay) pane->startReplay();
    QApplication::processEvents();
    shown.keep = std::make_shared<std::pair<decltype(flights), decltype(pane)>>(flights, pane);
    return shown;
}

// Where the pointer rests at `at` on `root`: the widget there, and the point in it.
std::pair<QWidget*, QPoint> restOn(QWidget* root, QPoint at) {
    QWidget* under = root->childAt(at) ? root->childAt(at) : root;
    return {under, under->mapFrom(root, at)};
}

// The Flight Bar on its RUNWAYS or MAP tab (with the METAR card open), or collapsed
// with the camera's failure, in GStreamer's words, as the status chip's help.
Shown bar(const std::string& text, std::optional<FlightBarModel::Pane> tab) {
    struct Bar {
        Sources sources;
        StillTimers timers;
        std::shared_ptr<FlightBarController> controller;
        std::unique_ptr<FlightBarView> view;
    };
    auto b = std::make_shared<Bar>();
    b->sources.flight = reportsNamed(text);
    b->controller = FlightBarController::make(nullptr, b->sources, b->timers);
    b->controller->model().setExpanded(tab.has_value());
    if (tab) b->controller->model().setPane(*tab);
    b->controller->tick();
    b->view = std::make_unique<FlightBarView>(b->controller->model(), FlightBarView::Actions{});
    AppState tracking;
    tracking.isRunning = tracking.isCentered = true;
    if (!tab) tracking.camera = CameraStatus::failed(text);
    b->view->present(tracking);
    Shown shown = onScreen(b, b->view.get(), tab ? QSize(640, 400) : QSize(560, 36));
    if (tab == FlightBarModel::Pane::map) b->view->mapPane()->toggleMetar();
    // The first airport's button, where its help shows.
    if (tab == FlightBarModel::Pane::runways) shown.rests.push_back(restOn(b->view->runwaysPane(), QPoint(20, 44)));
    // The status chip, at the start of the row.
    if (!tab) shown.rests.push_back(restOn(b->view.get(), QPoint(60, 18)));
    return shown;
}

// The feedback form or the account sheet of a pilot whose address, as the account
// service gave it, is `text`.
Shown account(const std::string& text, bool sheet) {
    struct Account {
        explicit Account(account::AccountRecord record) : rig(std::move(record)) {}
        account::testing::ModelRig rig;
        std::unique_ptr<QWidget> window;
    };
    account::AuthSession session = account::testing::session();
    session.email = text;
    auto a = std::make_shared<Account>(account::AccountRecord{session});
    if (sheet)
        a->window = std::make_unique<AccountSheet>(a->rig.model);
    else
        a->window = std::make_unique<FeedbackWindow>(a->rig.model, account::AccountSettings{}, FeedbackWindow::Hooks{});
    return onScreen(a, a->window.get(), {460, 520});
}

// The main window with a camera named `text`, and `text` as its notice (a settings path).
Shown mainWindow(const std::string& text) {
    auto view = std::make_shared<ContentView>(ContentView::Actions{});
    AppState state;
    state.isRunning = true;
    state.camera = CameraStatus::live(text);
    state.notice = text;
    view->render(state, false);
    return onScreen(view, view.get(), {480, 640});
}

// The update check's answer naming a version `text` from the feed.
Shown updateBox(const std::string& text) {
    std::shared_ptr<QWidget> box(UpdateResultBox::make({Updates::Result::Kind::newerAvailable, text, ""}, nullptr));
    return onScreen(box, box.get(), {420, 200});
}

struct Markup {
    const char* name;
    std::string text;
    QString marker;  // last in the text, so a cut text that shows it shows all of it
};

const Markup kMarkup[] = {
    // Relative, and in capitals, so that copies the review upper-cases point at it too.
    {"an image", "<img src=PROBE.PNG>QXI", "QXI"},
    {"bold", "B738 <b>bold</b>QXB", "QXB"},
    {"entities", "&lt;b&gt;&amp;QXA", "QXA"},
};

const std::pair<const char*, std::function<Shown(const std::string&)>> kViews[] = {
    {"review summary", [](const std::string& t) { return review(t, ReviewScreen::summary()); }},
    {"flight history", [](const std::string& t) { return review(t, ReviewScreen::history()); }},
    {"pilot rating", [](const std::string& t) { return review(t, ReviewScreen::rating()); }},
    {"flight details", [](const std::string& t) { return details(t, false); }},
    {"approach replay", [](const std::string& t) { return details(t, true); }},
    {"runways", [](const std::string& t) { return bar(t, FlightBarModel::Pane::runways); }},
    {"map and METAR", [](const std::string& t) { return bar(t, FlightBarModel::Pane::map); }},
    {"bar's status chip", [](const std::string& t) { return bar(t, std::nullopt); }},
    {"feedback form", [](const std::string& t) { return account(t, false); }},
    {"account sheet", [](const std::string& t) { return account(t, true); }},
    {"main window", mainWindow},
    {"update box", updateBox},
};

class OutsideText : public ::testing::Test {
protected:
    void SetUp() override {
        qtTestApp();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QFile(folder.filePath("PROBE.PNG")).open(QIODevice::WriteOnly));
        ASSERT_TRUE(QDir::setCurrent(folder.path()));
    }
    void TearDown() override { QDir::setCurrent(before); }

    QTemporaryDir folder;
    QString before = QDir::currentPath();
};

TEST_F(OutsideText, EveryViewAndTooltipShowsMarkupAsWritten) {
    const OpenWatch probe(folder.filePath("PROBE.PNG"));
    ASSERT_TRUE(probe.watching());
    for (const auto& [view, make] : kViews) {
        for (const auto& markup : kMarkup) {
            SCOPED_TRACE(std::string(view) + ", " + markup.name);
            const QString text = QString::fromStdString(markup.text);
            Shown shown = make(markup.text);
            QStringList runs = painted(*shown.root);
            for (QWidget* w : shown.root->findChildren<QWidget*>())
                if (w->isVisibleTo(shown.root) && w->toolTip().contains(markup.marker))
                    runs += tooltip(*w, w->rect().center());
            for (const auto& [w, at] : shown.rests) runs += tooltip(*w, at);
            QToolTip::hideText();

            int literal = 0;
            for (const QString& run : runs) {
                if (!run.contains(markup.marker, Qt::CaseInsensitive)) continue;
                const bool asWritten = run.contains(text) || run.contains(text.toUpper());
                EXPECT_TRUE(asWritten) << run.toStdString();
                literal += asWritten;
            }
            EXPECT_GT(literal, 0) << "the view shows the text";
        }
    }
    EXPECT_FALSE(probe.opened()) << "an image named by a text was loaded";
}

// What a screen reader is told of every view: the names and descriptions hold the text
// as written, never markup read as such, nor a tooltip's escaped form.
TEST_F(OutsideText, EveryAccessibleTextShowsMarkupAsWritten) {
    for (const auto& [view, make] : kViews) {
        for (const auto& markup : kMarkup) {
            SCOPED_TRACE(std::string(view) + ", " + markup.name);
            const QString text = QString::fromStdString(markup.text);
            Shown shown = make(markup.text);
            for (QWidget* w : shown.root->findChildren<QWidget*>()) {
                QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(w);
                for (const auto kind : {QAccessible::Name, QAccessible::Description}) {
                    const QString said = reader ? reader->text(kind) : QString();
                    if (!said.contains(markup.marker, Qt::CaseInsensitive)) continue;
                    EXPECT_TRUE(said.contains(text) || said.contains(text.toUpper())) << said.toStdString();
                }
            }
        }
    }
}

// Pages of the process: its address space and what of it is in memory.
std::pair<long, long> pages() {
    long size = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> size >> resident;
    return {size, resident};
}

// Keeps a fault that reads without end from taking the machine's memory: past a
// gigabyte more, an allocation fails and the test ends there.
class AddressSpaceBound {
public:
    AddressSpaceBound() {
        getrlimit(RLIMIT_AS, &before_);
        rlimit bound = before_;
        bound.rlim_cur = static_cast<rlim_t>(pages().first) * sysconf(_SC_PAGESIZE) + (rlim_t(1) << 30);
        if (before_.rlim_cur == RLIM_INFINITY || bound.rlim_cur < before_.rlim_cur) setrlimit(RLIMIT_AS, &bound);
    }
    ~AddressSpaceBound() { setrlimit(RLIMIT_AS, &before_); }

private:
    rlimit before_{};
};

// A tooltip whose text from outside names an endless file (the review header's aircraft
// type, a camera failure in the bar's status chip): it shows the name, the application
// answers, and its memory stays where it was.
TEST_F(OutsideText, ATooltipNamingAnEndlessFileShowsAndCostsNoMemory) {
    const std::string endless = "<img src=/dev/zero>";
    using Rest = std::pair<QWidget*, QPoint>;
    const std::tuple<const char*, std::function<Shown()>, std::function<Rest(const Shown&)>> places[] = {
        {"review header", [&] { return review(endless, ReviewScreen::summary()); },
         [](const Shown& shown) {
             auto* header = shown.root->findChild<ElidedLabel*>("when");
             return Rest{header, header ? header->rect().center() : QPoint()};
         }},
        {"bar's status chip", [&] { return bar(endless, std::nullopt); },
         [](const Shown& shown) { return shown.rests.front(); }},
    };
    for (const auto& [place, make, restOf] : places) {
        SCOPED_TRACE(place);
        const Shown shown = make();
        const auto [widget, at] = restOf(shown);
        ASSERT_NE(widget, nullptr);

        const AddressSpaceBound bound;
        const long before = pages().second;
        const QStringList tip = tooltip(*widget, at);
        bool answered = false;
        QMetaObject::invokeMethod(
            qApp, [&answered] { answered = true; }, Qt::QueuedConnection);
        QApplication::processEvents();
        const long grown = (pages().second - before) * sysconf(_SC_PAGESIZE);
        QToolTip::hideText();

        ASSERT_EQ(tip.size(), 1);
        EXPECT_TRUE(tip.front().startsWith(QString::fromStdString(endless))) << tip.front().toStdString();
        EXPECT_TRUE(answered);
        EXPECT_LT(grown, 64 << 20) << "bytes more in memory";
    }
}

}  // namespace
