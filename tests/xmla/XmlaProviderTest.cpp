// The XMLA provider over a fake transport answering with the peer server's recorded answers.
#include "FakeHttpTransport.h"

#include "olap/access/Connection.h"
#include "olap/providers/xmla/XmlaProvider.h"
#include "olap/query/CancellationToken.h"
#include "olap/query/MdxError.h"
#include "olap/query/QueryCancelled.h"
#include "olap/util/OlapError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using olap::SchemaRowsetKind;
using olap::providers::xmla::XmlaProvider;
using olap::providers::xmla::XmlaSettings;
using xmlatest::FakeHttpTransport;
using xmlatest::RecordedResponse;
using xmlatest::XmlaEnvelope;

namespace {

const std::string kRowset = "urn:schemas-microsoft-com:xml-analysis:rowset";

std::shared_ptr<FakeHttpTransport> PeerServer()
{
    auto fake = std::make_shared<FakeHttpTransport>();
    fake->Answer("DISCOVER_DATASOURCES", RecordedResponse("discover_datasources.response.txt"));
    fake->Answer("DISCOVER_PROPERTIES", RecordedResponse("discover_properties.response.xml"));
    fake->Answer("DBSCHEMA_CATALOGS", RecordedResponse("dbschema_catalogs.response.xml"));
    fake->Answer("MDSCHEMA_CUBES", RecordedResponse("mdschema_cubes.response.txt"));
    fake->Answer("MDSCHEMA_LEVELS", RecordedResponse("mdschema_levels.response.xml"));
    fake->Answer("MDSCHEMA_MEMBERS", RecordedResponse("mdschema_members.response.xml"));
    fake->Answer("MDSCHEMA_DIMENSIONS", {200, "text/xml", XmlaEnvelope("", kRowset, "DiscoverResponse")});
    fake->Answer("No Such Measure", RecordedResponse("execute_error.response.txt"));
    fake->Answer("DRILLTHROUGH", RecordedResponse("execute_drillthrough.response.txt"));
    fake->Answer("<Statement>SELECT", RecordedResponse("execute_mdx.response.txt"));
    return fake;
}

XmlaSettings Settings(const std::string& catalog = "PeerSales")
{
    XmlaSettings settings;
    settings.address = "http://peer.test/xmla";
    settings.catalog = catalog;
    return settings;
}

std::size_t Count(const std::vector<olap::providers::xmla::HttpRequest>& requests, const std::string& text)
{
    return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(),
        [&](const auto& request) { return request.body.find(text) != std::string::npos; }));
}

std::string OpenError(const std::string& connection)
{
    try {
        olap::Connection::Connect(connection);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(opened)";
}

} // namespace

TEST(XmlaProvider, ConnectsWithTheServersDataSourceAndCatalog)
{
    auto fake = PeerServer();
    XmlaProvider provider(Settings(""), fake);
    EXPECT_EQ(provider.Catalog(), "PeerSales") << "without a catalog the first one listed";
    EXPECT_EQ(provider.Name(), "MSOLAP");
    ASSERT_FALSE(fake->requests.empty());
    EXPECT_NE(fake->requests[0].body.find("DISCOVER_DATASOURCES"), std::string::npos);
    EXPECT_EQ(fake->requests[0].soapAction, "urn:schemas-microsoft-com:xml-analysis:Discover");

    const olap::SchemaRowset cubes = provider.Discover(SchemaRowsetKind::Cubes, "Sales");
    ASSERT_EQ(cubes.rows.size(), 1u);
    EXPECT_EQ(cubes.Value(cubes.rows[0], "CUBE_NAME"), "Sales");
    const std::string& last = fake->requests.back().body;
    EXPECT_NE(
        last.find("<DataSourceInfo>Provider=Mondrian;DataSource=PeerMondrian;</DataSourceInfo>"), std::string::npos);
    EXPECT_NE(last.find("<Catalog>PeerSales</Catalog>"), std::string::npos);
    EXPECT_NE(last.find("<CUBE_NAME>Sales</CUBE_NAME>"), std::string::npos);
    EXPECT_EQ(Count(fake->requests, "Session"), 0u) << "the server says StateSupport None";

    EXPECT_THROW(XmlaProvider(Settings("Nope"), PeerServer()), olap::OlapError);
    try {
        XmlaProvider(Settings("Nope"), PeerServer());
    } catch (const olap::OlapError& e) {
        EXPECT_NE(std::string(e.what()).find("no catalog 'Nope' (it has PeerSales)"), std::string::npos) << e.what();
    }
}

TEST(XmlaProvider, MembersAreReadOneLevelAtATime)
{
    auto fake = PeerServer();
    XmlaProvider provider(Settings(), fake);
    fake->requests.clear();
    const olap::SchemaRowset members = provider.Discover(SchemaRowsetKind::Members, "Sales");
    EXPECT_EQ(Count(fake->requests, "MDSCHEMA_LEVELS"), 1u);
    EXPECT_EQ(Count(fake->requests, "MDSCHEMA_MEMBERS"), 10u);
    std::set<std::string> levels;
    for (const auto& request : fake->requests) {
        const std::size_t at = request.body.find("<LEVEL_UNIQUE_NAME>");
        if (request.body.find("MDSCHEMA_MEMBERS") != std::string::npos && at != std::string::npos)
            levels.insert(request.body.substr(at, request.body.find("</LEVEL_UNIQUE_NAME>") - at));
    }
    EXPECT_EQ(levels.size(), 10u) << "each level asked for once";
    EXPECT_EQ(members.rows.size(), 10u * 11u);
    EXPECT_EQ(members.Value(members.rows[1], "MEMBER_UNIQUE_NAME"), "[Time].[2023].[Q1]");
}

TEST(XmlaProvider, UnknownCubeIsAnError)
{
    XmlaProvider provider(Settings(), PeerServer());
    try {
        provider.Discover(SchemaRowsetKind::Dimensions, "Nope");
        ADD_FAILURE() << "no error";
    } catch (const olap::OlapError& e) {
        EXPECT_NE(std::string(e.what()).find("Unknown cube 'Nope'"), std::string::npos) << e.what();
    }
}

TEST(XmlaProvider, ExecuteGivesCellSetsDrillthroughTablesAndStatementErrors)
{
    auto fake = PeerServer();
    XmlaProvider provider(Settings(), fake);
    const olap::QueryResult select = provider.Execute("SELECT {[Measures].[Unit Sales]} ON 0 FROM [Sales]");
    EXPECT_EQ(select.kind, olap::QueryResult::Kind::CellSet);
    EXPECT_EQ(select.cellSet.cells.size(), 2u);
    EXPECT_NE(
        fake->requests.back().body.find("<Format>Multidimensional</Format><AxisFormat>TupleFormat"), std::string::npos);
    EXPECT_EQ(fake->requests.back().soapAction, "urn:schemas-microsoft-com:xml-analysis:Execute");

    const olap::QueryResult drill
        = provider.Execute("  -- detail rows\n DRILLTHROUGH MAXROWS 3 SELECT FROM [Sales] WHERE ([Time].[2024].[Q1])");
    ASSERT_EQ(drill.kind, olap::QueryResult::Kind::Drillthrough);
    EXPECT_NE(fake->requests.back().body.find("<Format>Tabular</Format>"), std::string::npos);
    EXPECT_EQ(drill.drillthrough.columns.front(), "Year");
    EXPECT_EQ(drill.drillthrough.rows.size(), 3u) << "the server's row count is not a row";

    try {
        provider.Execute("SELECT [Measures].[No Such Measure] ON 0 FROM [Sales]");
        ADD_FAILURE() << "no error";
    } catch (const olap::MdxError& e) {
        EXPECT_NE(std::string(e.what()).find("'[Measures].[No Such Measure]' not found"), std::string::npos);
    }
    // The provider stays usable after an error.
    EXPECT_EQ(provider.Execute("SELECT {[Measures].[Unit Sales]} ON 0 FROM [Sales]").cellSet.cells.size(), 2u);
}

namespace {

//! The peer's answers, except that an Execute waits for the user: it cancels the query's token
//! (as the pivot's cancel does from the UI thread) and fails the way a stopped transfer does.
class CancelledWhileWaiting : public FakeHttpTransport {
public:
    olap::providers::xmla::HttpResponse Post(
        const olap::providers::xmla::HttpRequest& request, const olap::providers::xmla::HttpOptions& options) override
    {
        if (request.body.find("<Statement>") != std::string::npos && options.token != nullptr) {
            tokenSeen = true;
            const_cast<olap::CancellationToken*>(options.token)->Cancel();
            throw olap::OlapError("The request to 'http://peer.test/xmla' was cancelled");
        }
        return FakeHttpTransport::Post(request, options);
    }
    bool tokenSeen = false;
};

} // namespace

TEST(XmlaProvider, TheQuerysTokenStopsTheRequestAndIsNotKeptAfterIt)
{
    auto fake = std::make_shared<CancelledWhileWaiting>();
    for (const auto& [text, file] :
        {std::pair {"DISCOVER_DATASOURCES", "discover_datasources.response.txt"},
            {"DISCOVER_PROPERTIES", "discover_properties.response.xml"},
            {"DBSCHEMA_CATALOGS", "dbschema_catalogs.response.xml"}, {"<Statement>SELECT", "execute_mdx.response.txt"}})
        fake->Answer(text, RecordedResponse(file));
    XmlaProvider provider(Settings(), fake);
    const std::string select = "SELECT {[Measures].[Unit Sales]} ON 0 FROM [Sales]";

    olap::CancellationToken token;
    olap::QueryOptions options;
    options.cancel = &token;
    EXPECT_THROW(provider.ExecuteMdx(select, options), olap::QueryCancelled);
    EXPECT_TRUE(fake->tokenSeen);

    // A token cancelled before the query starts sends nothing.
    const std::size_t sent = fake->requests.size();
    EXPECT_THROW(provider.ExecuteMdx(select, options), olap::QueryCancelled);
    EXPECT_EQ(fake->requests.size(), sent);

    // The next query without a token runs as usual: the old token is not kept.
    EXPECT_EQ(provider.ExecuteMdx(select, {}).cellSet.cells.size(), 2u);
    EXPECT_EQ(fake->lastOptions.token, nullptr);
}

TEST(XmlaProvider, SessionsAreBegunUsedAndEndedWhereOffered)
{
    auto fake = std::make_shared<FakeHttpTransport>();
    fake->Answer("<BeginSession",
        {200, "text/xml",
            XmlaEnvelope("<row><CATALOG_NAME>PeerSales</CATALOG_NAME></row>", kRowset, "DiscoverResponse",
                "<Session xmlns=\"urn:schemas-microsoft-com:xml-analysis\" SessionId=\"sess-9\"/>")});
    fake->Answer("<EndSession", {200, "text/xml", XmlaEnvelope("", kRowset, "DiscoverResponse")});
    fake->Answer("DISCOVER_PROPERTIES",
        {200, "text/xml",
            XmlaEnvelope("<row><PropertyName>StateSupport</PropertyName><Value>Sessions</Value></row>", kRowset,
                "DiscoverResponse")});
    fake->Answer("DISCOVER_DATASOURCES", RecordedResponse("discover_datasources.response.txt"));
    fake->Answer("MDSCHEMA_CUBES", RecordedResponse("mdschema_cubes.response.txt"));
    {
        XmlaProvider provider(Settings(), fake);
        EXPECT_TRUE(provider.Client().InSession());
        provider.Discover(SchemaRowsetKind::Cubes, {});
        EXPECT_NE(fake->requests.back().body.find("<Session xmlns=\"urn:schemas-microsoft-com:xml-analysis\" "
                                                  "SOAP-ENV:mustUnderstand=\"1\" SessionId=\"sess-9\"/>"),
            std::string::npos);
    }
    EXPECT_EQ(Count(fake->requests, "<BeginSession"), 1u);
    EXPECT_NE(fake->requests.back().body.find("<EndSession"), std::string::npos);
    EXPECT_NE(fake->requests.back().body.find("SessionId=\"sess-9\""), std::string::npos);
}

TEST(XmlaSettings, ConnectionStringsGiveAddressCredentialsAndLimits)
{
    using Properties = olap::providers::ConnectionProperties;
    const XmlaSettings full = XmlaSettings::FromProperties(
        Properties {{"Data Source", "https://olap.test/xmla"}, {"Catalog", "Sales"}, {"User ID", "ann"},
            {"Password", "s3cret"}, {"Connect Timeout", "5"}, {"Timeout", "60"}, {"Max Response Size", "1024"}});
    EXPECT_EQ(full.address, "https://olap.test/xmla");
    EXPECT_EQ(full.catalog, "Sales");
    EXPECT_EQ(full.http.user, "ann");
    EXPECT_EQ(full.http.password, "s3cret");
    EXPECT_EQ(full.http.connectTimeoutSeconds, 5);
    EXPECT_EQ(full.http.timeoutSeconds, 60);
    EXPECT_EQ(full.http.maxResponseBytes, std::size_t {1024} * 1024 * 1024);
    EXPECT_EQ(XmlaSettings::FromProperties(Properties {{"Data Source", "http://x"}}).http.maxResponseBytes, 256u << 20);

    const XmlaSettings named = XmlaSettings::FromProperties(
        Properties {{"Data Source", "olap1"}, {"XMLA Server Address", "https://{server}/olap/msmdpump.dll"}});
    EXPECT_EQ(named.address, "https://olap1/olap/msmdpump.dll");

    struct Case {
        const char* name;
        Properties properties;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {"bare name without an address", {{"Data Source", "olap1"}}, {"'olap1'", "XMLA"}},
        {"address template without {server}", {{"Data Source", "olap1"}, {"XMLA Server Address", "https://x/y"}},
            {"{server}"}},
        {"time-out not a number", {{"Data Source", "http://x"}, {"Connect Timeout", "soon"}},
            {"Connect Timeout", "'soon'"}},
        {"negative time-out", {{"Data Source", "http://x"}, {"Timeout", "-1"}}, {"Timeout"}},
        {"zero response size", {{"Data Source", "http://x"}, {"Max Response Size", "0"}}, {"Max Response Size"}},
        {"no data source", {{"Initial Catalog", "Sales"}}, {"Data Source"}},
    };
    for (const Case& c : cases) {
        try {
            XmlaSettings::FromProperties(c.properties);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const olap::OlapError& e) {
            for (const std::string& word : c.words)
                EXPECT_NE(std::string(e.what()).find(word), std::string::npos) << c.name << " -> " << e.what();
        }
    }
}

TEST(XmlaProvider, ConnectionsOpenRemoteSourcesThroughXmlaWithoutShowingPasswords)
{
    const std::string bare = OpenError("Provider=MSOLAP.2; Data Source=olap1; Initial Catalog=Sales");
    EXPECT_NE(bare.find("'olap1'"), std::string::npos) << bare;
    EXPECT_NE(bare.find("XMLA"), std::string::npos) << bare;

    const std::string clear
        = OpenError("Provider=MSOLAP; Data Source=http://127.0.0.1:1/xmla; User ID=ann; Password=s3cret");
    EXPECT_NE(clear.find("https"), std::string::npos) << clear;
    EXPECT_EQ(clear.find("s3cret"), std::string::npos) << clear;

    const std::string refused = OpenError("Provider=MSOLAP; Data Source=http://ann:s3cret@127.0.0.1:1/xmla");
    EXPECT_NE(refused.find("over XMLA"), std::string::npos) << refused;
    EXPECT_NE(refused.find("http://127.0.0.1:1/xmla"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("s3cret"), std::string::npos) << refused;

    const std::string closed = OpenError("Provider=MSOLAP; Data Source=http://127.0.0.1:1/xmla");
    EXPECT_NE(closed.find("Cannot reach the OLAP server 'http://127.0.0.1:1/xmla'"), std::string::npos) << closed;
}
