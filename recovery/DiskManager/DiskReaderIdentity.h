#pragma once

// Identity of the maker's disk-reader kernel extension, as the approval check
// compares it with the system's consent database.
constexpr char kMakerTeamId[] = "ZDRZ7Q4K2M";
constexpr char kMakerDeveloperName[] = "Zuderaz Software Ltd";
constexpr char kDiskReaderBundleId[] = "com.zuderaz.driver.Vezizuv";
constexpr char kKextPolicyDatabase[] = "/var/db/SystemPolicyConfiguration/KextPolicy";
