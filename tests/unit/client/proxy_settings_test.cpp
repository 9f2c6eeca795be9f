// The proxy a connection uses: quenlo.ini's choice, or all_proxy.
#include <gtest/gtest.h>

#include <map>

#include "profile.h"
#include "proxy_settings.h"
#include "temp_dir.h"

namespace {

struct EnvCase {
    const char* label;
    std::map<std::string, std::string> environment;
    const char* tocHost;
    ProxyMode mode;
    const char* host;
    int port;
    const char* user;
    const char* password;
    bool problem;
};
void PrintTo(const EnvCase& c, std::ostream* os) { *os << c.label; }

class EnvironmentProxyTest : public ::testing::TestWithParam<EnvCase> {};

TEST_P(EnvironmentProxyTest, AllProxyIsReadAsCurlReadsIt)
{
    const EnvCase& c = GetParam();
    const ProxyChoice choice = ChooseProxy(ProxyConfig{}, c.tocHost, [&](const char* name) -> const char* {
        const auto it = c.environment.find(name);
        return it == c.environment.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(choice.proxy.mode, c.mode);
    EXPECT_EQ(choice.proxy.host, c.host);
    EXPECT_EQ(choice.proxy.port, c.port);
    EXPECT_EQ(choice.proxy.user, c.user);
    EXPECT_EQ(choice.proxy.password, c.password);
    EXPECT_EQ(!choice.problem.empty(), c.problem) << choice.problem;
}

INSTANTIATE_TEST_SUITE_P(
    Urls, EnvironmentProxyTest,
    ::testing::Values(
        EnvCase{"Unset", {}, "toc.example.net", ProxyMode::None, "", 0, "", "", false},
        EnvCase{"Socks5WithLogin", {{"all_proxy", "socks5://me:p%40ss@proxy.lan:1081"}}, "toc.example.net",
                ProxyMode::Socks5, "proxy.lan", 1081, "me", "p@ss", false},
        EnvCase{"Socks5hDefaultPort", {{"ALL_PROXY", "socks5h://proxy.lan"}}, "toc.example.net", ProxyMode::Socks5,
                "proxy.lan", 1080, "", "", false},
        EnvCase{"BareHostIsHttp", {{"all_proxy", "proxy.lan:3128"}}, "toc.example.net", ProxyMode::Http,
                "proxy.lan", 3128, "", "", false},
        EnvCase{"LowerCaseWins", {{"all_proxy", "http://a:1"}, {"ALL_PROXY", "http://b:2"}}, "toc.example.net",
                ProxyMode::Http, "a", 1, "", "", false},
        EnvCase{"Socks4IsNotUsable", {{"all_proxy", "socks4://proxy.lan:1080"}}, "toc.example.net", ProxyMode::None,
                "", 0, "", "", true},
        EnvCase{"LoopbackGoesDirect", {{"all_proxy", "socks5://proxy.lan"}}, "127.0.0.1", ProxyMode::None, "", 0,
                "", "", false},
        EnvCase{"NoProxyNamesTheDomain", {{"all_proxy", "socks5://proxy.lan"}, {"no_proxy", "lan,.example.net"}},
                "toc.example.net", ProxyMode::None, "", 0, "", "", false},
        EnvCase{"NoProxyOtherDomain", {{"all_proxy", "socks5://proxy.lan"}, {"NO_PROXY", "ample.net"}},
                "toc.example.net", ProxyMode::Socks5, "proxy.lan", 1080, "", "", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ProxySettings, KeptInQuenloIniAndChosenOverTheEnvironment)
{
    TempDir dir;
    const Profile profile{dir.Folder()};
    EXPECT_EQ(LoadProxyConfig(profile).mode, ProxyMode::Environment);  // nothing saved yet
    ProxyConfig config;
    config.mode = ProxyMode::Http;
    config.host = "proxy.lan";
    config.port = 8080;
    config.user = "me";
    config.password = "secret";
    ASSERT_TRUE(SaveProxyConfig(profile, config));
    const ProxyChoice choice = ChooseProxy(LoadProxyConfig(profile), "127.0.0.1",
                                          [](const char*) { return "socks5://elsewhere"; });
    EXPECT_EQ(choice.proxy.mode, ProxyMode::Http);
    EXPECT_EQ(choice.proxy.host, "proxy.lan");
    EXPECT_EQ(choice.proxy.port, 8080);
    EXPECT_EQ(choice.proxy.password, "secret");
}

}  // namespace
