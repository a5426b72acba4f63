// The OSC codec against packets written out byte by byte as the format
// lays them down, the address scheme's names and values, and who may send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remote/osc_address.h"
#include "remote/osc_codec.h"

namespace {

std::vector<OscMessage> Decoded(const std::string& bytes, bool* ok = nullptr) {
    std::vector<OscMessage> out;
    const bool good = DecodeOscPacket(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &out);
    if (ok != nullptr) *ok = good;
    return out;
}

bool Refused(const std::string& bytes) {
    bool ok = true;
    const std::vector<OscMessage> out = Decoded(bytes, &ok);
    return !ok && out.empty();
}

std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (const int b : list) s += static_cast<char>(b);
    return s;
}

// "/qiv72/1/expander/threshold_left" ,f -40.0 as oscsend sends it.
const std::string ThresholdPacket = std::string("/qiv72/1/expander/threshold_left\0\0\0\0", 36) +
                                    std::string(",f\0\0", 4) + Bytes({0xc2, 0x20, 0x00, 0x00});

TEST(OscCodec, MessagesPaddedAndBigEndian) {
    std::vector<OscMessage> m = Decoded(ThresholdPacket);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].address, "/qiv72/1/expander/threshold_left");
    ASSERT_EQ(m[0].args.size(), 1u);
    EXPECT_EQ(m[0].args[0].type, 'f');
    EXPECT_EQ(m[0].args[0].f, -40.0f);
    EXPECT_EQ(EncodeOscMessage(m[0]), ThresholdPacket);

    // Every type: a string of exactly four bytes takes four nulls more, a
    // blob of five bytes three; T F N carry no bytes.
    OscMessage all{"/a", {OscArg::Int(-2), OscArg::Float(0.5f), OscArg::String("abcd"), OscArg::Blob("12345"),
                          OscArg::Bool(true), OscArg::Bool(false), OscArg()}};
    const std::string bytes = EncodeOscMessage(all);
    const std::string expected = std::string("/a\0\0", 4) + std::string(",ifsbTFN\0\0\0\0", 12) +
                                 Bytes({0xff, 0xff, 0xff, 0xfe, 0x3f, 0x00, 0x00, 0x00}) +
                                 std::string("abcd\0\0\0\0", 8) + Bytes({0, 0, 0, 5}) + std::string("12345\0\0\0", 8);
    EXPECT_EQ(bytes, expected);
    m = Decoded(bytes);
    ASSERT_EQ(m.size(), 1u);
    ASSERT_EQ(m[0].args.size(), 7u);
    EXPECT_EQ(m[0].args[0].i, -2);
    EXPECT_EQ(m[0].args[1].f, 0.5f);
    EXPECT_EQ(m[0].args[2].s, "abcd");
    EXPECT_EQ(m[0].args[3].s, "12345");
    EXPECT_EQ(std::string({m[0].args[4].type, m[0].args[5].type, m[0].args[6].type}), "TFN");

    // A message without arguments: a query.
    m = Decoded(EncodeOscMessage({"/qiv72/subscribe", {}}));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(m[0].args.empty());
}

TEST(OscCodec, BundlesInOrderNestedAndBounded) {
    const OscMessage a{"/a", {OscArg::Int(1)}}, b{"/b", {OscArg::String("x")}};
    const std::string inner = EncodeOscBundle({b});
    std::string outer = EncodeOscBundle({a});
    outer += Bytes({0, 0, 0, static_cast<int>(inner.size())}) + inner;
    const std::vector<OscMessage> m = Decoded(outer);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].address, "/a");
    EXPECT_EQ(m[1].address, "/b");
    EXPECT_EQ(m[1].args[0].s, "x");
    EXPECT_EQ(outer.substr(0, 16), std::string("#bundle\0\0\0\0\0\0\0\0\1", 16));

    std::string deep = EncodeOscMessage(a);
    for (int depth = 0; depth <= OscMaxBundleDepth; ++depth) {
        std::string wrap = EncodeOscBundle({});
        wrap += Bytes({0, 0, static_cast<int>(deep.size() >> 8), static_cast<int>(deep.size() & 0xff)}) + deep;
        deep = wrap;
    }
    EXPECT_TRUE(Refused(deep));
}

TEST(OscCodec, MalformedPacketsRefusedWhole) {
    EXPECT_TRUE(Refused(""));
    EXPECT_TRUE(Refused(ThresholdPacket.substr(0, ThresholdPacket.size() - 1)));      // not four-aligned
    EXPECT_TRUE(Refused(ThresholdPacket.substr(0, ThresholdPacket.size() - 4)));      // the float missing
    EXPECT_TRUE(Refused(ThresholdPacket + Bytes({0, 0, 0, 0})));                        // bytes after the last argument
    EXPECT_TRUE(Refused(std::string("qiv7\0\0\0\0,\0\0\0", 12)));                       // no leading '/'
    EXPECT_TRUE(Refused(std::string("/abc", 4)));                                       // address without its null
    EXPECT_TRUE(Refused(std::string("/a\0\0", 4)));                                     // no type tags
    EXPECT_TRUE(Refused(std::string("/a\0\0,d\0\0", 8) + std::string(8, '\0')));        // a type we do not know
    EXPECT_TRUE(Refused(std::string("/a\0\0,b\0\0", 8) + Bytes({0x7f, 0xff, 0xff, 0xff})));  // a blob beyond the end
    EXPECT_TRUE(Refused(std::string("/a\0\0,s\0\0abcd", 12)));                          // a string without its null
    // A bundle whose element claims more than is there, or a bad element.
    std::string bundle = EncodeOscBundle({{"/a", {}}});
    bundle[19] = static_cast<char>(bundle[19] + 4);
    EXPECT_TRUE(Refused(bundle));
    std::string good = EncodeOscBundle({{"/a", {}}, {"/b", {}}});
    good[good.size() - 8] = 'x';  // the second address no longer starts with '/'
    EXPECT_TRUE(Refused(good));
    EXPECT_TRUE(Refused(std::string("#bundle\0", 8)));  // no time tag
}

OscSettingMap Described() {
    OscSettingMap map;
    EXPECT_TRUE(map.Describe(R"({
        "Expander Threshold Left": {"value": -40.0, "section": "Expander", "kind": "number",
                                    "min": -60.0, "max": 0.0, "step": 0.5, "decimals": 1, "unit": "dB"},
        "De-esser On Left": {"value": true, "section": "De-esser", "kind": "switch"},
        "Dither": {"value": "16 bit", "section": "Output", "kind": "selection", "labels": ["Off", "16 bit", "20 bit"]},
        "Sample Rate": {"value": 1, "section": "", "kind": "number", "min": 0, "max": 2, "step": 1, "decimals": 0}
    })"));
    return map;
}

TEST(OscAddress, NamesValuesAndNorm) {
    OscSettingMap map = Described();
    ASSERT_NE(map.ByPath("/expander/threshold_left"), nullptr);
    EXPECT_EQ(map.ByPath("/de_esser/on_left")->name, "De-esser On Left");
    EXPECT_EQ(map.ByPath("/output/dither")->name, "Dither");
    EXPECT_EQ(map.ByPath("/unit/sample_rate")->name, "Sample Rate");
    EXPECT_EQ(map.ByName("expander threshold left"), map.ByPath("/expander/threshold_left"));
    EXPECT_FALSE(map.Describe("[1]"));
    EXPECT_NE(map.ByName("Dither"), nullptr);  // a refused description keeps the last

    const OscSetting& threshold = *map.ByPath("/expander/threshold_left");
    const OscSetting& onLeft = *map.ByPath("/de_esser/on_left");
    const OscSetting& dither = *map.ByPath("/output/dither");
    nlohmann::ordered_json v;
    std::string error;
    // Plain numbers go to the API as they are (floats' noise rounded off);
    // its own reading refuses what is out of range.
    ASSERT_TRUE(OscArgToValue(threshold, OscArg::Float(-40.1f), false, &v, &error));
    EXPECT_EQ(v, -40.1);
    // Norm across the range, to the step.
    ASSERT_TRUE(OscArgToValue(threshold, OscArg::Float(0.5f), true, &v, &error));
    EXPECT_EQ(v, -30.0);
    ASSERT_TRUE(OscArgToValue(threshold, OscArg::Float(0.004f), true, &v, &error));
    EXPECT_EQ(v, -60.0);
    EXPECT_FALSE(OscArgToValue(threshold, OscArg::Float(1.5f), true, &v, &error));
    EXPECT_FALSE(OscArgToValue(threshold, OscArg::String("x"), true, &v, &error));
    // Switches 0/1 (or T/F), selections by index or label.
    ASSERT_TRUE(OscArgToValue(onLeft, OscArg::Int(0), false, &v, &error));
    EXPECT_EQ(v, false);
    ASSERT_TRUE(OscArgToValue(onLeft, OscArg::Bool(true), false, &v, &error));
    EXPECT_EQ(v, true);
    ASSERT_TRUE(OscArgToValue(dither, OscArg::Int(2), false, &v, &error));
    EXPECT_EQ(v, "#2");
    ASSERT_TRUE(OscArgToValue(dither, OscArg::Float(0.5f), true, &v, &error));
    EXPECT_EQ(v, "#1");
    EXPECT_FALSE(OscArgToValue(dither, OscArg::Int(3), false, &v, &error));
    ASSERT_TRUE(OscArgToValue(dither, OscArg::String("20 bit"), false, &v, &error));
    EXPECT_EQ(v, "20 bit");

    // What subscribers and queries get.
    EXPECT_EQ(OscValueArg(threshold, false).f, -40.0f);
    EXPECT_NEAR(OscValueArg(threshold, true).f, 1.0f / 3.0f, 1e-6);
    EXPECT_EQ(OscValueArg(onLeft, false).i, 1);
    EXPECT_EQ(OscValueArg(dither, false).i, 1);
    EXPECT_EQ(OscValueArg(dither, true).f, 0.5f);
    EXPECT_EQ(OscValueForScripts(dither).s, "16 bit");
}

TEST(OscAddress, AllowedSenders) {
    std::vector<OscAllowedNet> nets(3);
    std::string error;
    ASSERT_TRUE(ParseOscAllow("192.168.1.0/24", &nets[0], &error));
    ASSERT_TRUE(ParseOscAllow("10.0.0.7", &nets[1], &error));
    ASSERT_TRUE(ParseOscAllow("fd00::/8", &nets[2], &error));
    EXPECT_TRUE(OscSenderAllowed(nets, "192.168.1.200"));
    EXPECT_TRUE(OscSenderAllowed(nets, "::ffff:192.168.1.9"));
    EXPECT_TRUE(OscSenderAllowed(nets, "10.0.0.7"));
    EXPECT_TRUE(OscSenderAllowed(nets, "fd12::1"));
    EXPECT_FALSE(OscSenderAllowed(nets, "192.168.2.1"));
    EXPECT_FALSE(OscSenderAllowed(nets, "10.0.0.8"));
    EXPECT_FALSE(OscSenderAllowed(nets, "127.0.0.1"));
    EXPECT_TRUE(OscSenderAllowed({}, "127.0.0.1"));
    OscAllowedNet n;
    for (const char* bad : {"", "192.168.1.0/33", "192.168.1/24", "host.example", "10.0.0.1/", "::1/129", "10.0.0.1/x"})
        EXPECT_FALSE(ParseOscAllow(bad, &n, &error)) << bad;
    EXPECT_NE(error.find("--osc-allow"), std::string::npos);
}

}  // namespace
