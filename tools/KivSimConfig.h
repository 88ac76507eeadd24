// What a simulated manager and conference server serve: accounts,
// conferences, media servers and ports. Built in code by tests, or read
// from the simulator's text file (format described at SimConfig::Parse).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kivsim {

struct Account {
  std::string account;
  // Only the MD5 digest is kept (32 lower-case hex characters), never the
  // password itself.
  std::string passwordMd5;
  std::string displayName;  // sent as it stands (UTF-8)
  std::uint32_t userId = 0;
  bool frozen = false;  // login refused with code 6
};

struct Conference {
  std::uint32_t id = 0;
  std::string name;
  std::string startTime = "2024-01-01 09:00:00";
  std::string endTime = "2024-01-01 18:00:00";
  std::string creator = "admin";
  std::string password;          // empty: none
  std::string chairmanPassword;  // empty: none
  std::uint32_t roomSize = 16;   // the conference server refuses more (reason 3)
  // Conference server as listed; empty address: the simulator's listen
  // address; a port of 0: the simulator's own conference-server port.
  std::string serverAddress;
  std::uint16_t signalPort = 0;
  std::uint16_t audioPort = 0;
  std::uint16_t videoPort = 0;
  std::uint16_t videoPort2 = 0;
  std::int32_t audioCodec = 0;
  bool echoCancellation = true;
  bool gainControl = true;
  bool noiseSuppression = true;
  bool voiceDetection = false;
  std::string sizeA = "352x288";
  std::uint32_t bandwidth = 384;
  std::string sizeB = "704x576";
  std::vector<std::uint32_t> accessList;  // empty: visible to every user
  bool clusterMode = false;               // item 33
  bool hidden = false;  // the manager leaves it out of the list altogether
  bool locked = false;  // the conference server refuses openings (reason 4)
  // Members counted online besides the terminals joined to the simulator.
  std::uint32_t onlineCount = 0;
  // Items the terminal only carries (7, 14, 20, 22, 24-26, 28-31), by
  // position; unset ones are sent as "0" ("" for 14).
  std::map<int, std::string> extraItems;
};

struct MediaServer {
  std::uint32_t id = 0;
  std::string zone;
  std::string address = "127.0.0.1";
  std::int32_t value3 = 0;
  std::uint16_t probePort = 0;  // 0: the responder's own ephemeral port
  std::uint16_t mediaPort = 0;  // 0: the simulator's video port
  std::int32_t value6 = 0;
  std::uint32_t load = 0;
  std::uint32_t replyDelayMs = 0;  // answer probes after this long
  bool silent = false;             // answer no probe
};

// A member that the conference server lists in its conference without a
// terminal behind it: it appears in every member list, can be made
// chairman or given rights, and acts only through Simulator::ActAsMember;
// what the server sends to it is dropped.
struct SimulatedMember {
  std::uint32_t memberId = 0;  // conference id << 16 | user id
  std::string name;
  std::uint32_t listValue = 1;  // item 3 of its member-list entry
};

// What a second login of an account that is already online gets.
enum class DuplicateLogin { Replace, Refuse };

// How the conference server passes several members' files on to one
// receiver: each member's data channel as it comes, so that their files
// interleave, or one file at a time, holding the others back until the
// file in progress there has had all its bytes.
enum class FileRelay { Interleaved, OneAtATime };

struct SimConfig {
  std::string listenAddress = "127.0.0.1";
  // 0: an ephemeral port (the simulator reports the one it got).
  std::uint16_t managerPort = 0;
  std::uint16_t signalPort = 0;
  std::uint16_t videoPort = 0;
  std::uint16_t audioPort = 0;
  // The servers' own keep-alive on an idle connection (the terminal reads
  // with a 15 s time-out).
  std::uint32_t keepAliveMs = 5000;
  DuplicateLogin duplicateLogin = DuplicateLogin::Replace;
  // Members per page of the conference server's member lists: each page
  // begins with the group [page count, page index]. 0: the whole list in
  // one message without that group.
  std::uint32_t memberListPageSize = 8;
  // Whether the conference server lets its terminals open shared pages: it
  // then follows every accepted signal-channel opening with that leave
  // (2000046). A server without shared browsing never sends it, and its
  // terminals' browsers only follow pages that others open.
  bool sharedBrowsing = false;
  // The sender id the conference server writes on what it sends of its own
  // accord: member lists, chairman and rights lists, answers, reports, its
  // own confirmations of files nobody receives, heartbeats. The protocol
  // leaves it open; 0 by default, any other id is as good a reading.
  std::uint32_t serverSenderId = 0;
  // How a receiver's confirmation of a file (2000039) reaches the file's
  // sender: relayed unchanged, with the receiver's member id as sender (the
  // default), or as the server's own message (serverSenderId).
  bool completionFromServer = false;
  // Whether every receiver's confirmation of a file reaches the file's
  // sender, or only the first (the default). The protocol leaves it open.
  bool everyConfirmation = false;
  FileRelay fileRelay = FileRelay::Interleaved;
  // How the conference server writes the member ids of its speaking and
  // data-right lists (2000020, 2000054): as unsigned numbers (the default)
  // or as signed ones, so that the members of conferences 32768 and up
  // appear with a minus sign. The protocol leaves the spelling open.
  bool signedRightsIds = false;
  // Whether the server tells its terminals who holds the data-operation
  // right (2000054) at all. A server without the lists leaves every
  // terminal's modules with the right they start with.
  bool dataRightLists = true;
  // Whether the server tells its terminals who chairs (2000019): on a new
  // chairman, the role's end and to a newcomer. Without it, only the
  // applicant learns of its own chairmanship, from its answer (2000008).
  bool chairmanNotices = true;
  std::vector<Account> accounts;
  std::vector<Conference> conferences;
  std::vector<MediaServer> mediaServers;
  // Present from the start; their conference must be one of 'conferences'.
  std::vector<SimulatedMember> simulatedMembers;

  SimConfig& AddAccount(const std::string& account, const std::string& password,
                        const std::string& displayName, std::uint32_t userId);
  SimConfig& AddConference(const Conference& conference);
  SimConfig& AddMediaServer(const MediaServer& server);
  SimConfig& AddSimulatedMember(std::uint32_t memberId, const std::string& name,
                                std::uint32_t listValue = 1);

  // The text format, INI-like; "#" or ";" begins a comment line:
  //   [simulator]        listen, manager_port, signal_port, video_port,
  //                      audio_port, keepalive_ms, duplicate_login
  //                      (replace | refuse), member_list_page,
  //                      shared_browsing, server_sender,
  //                      completion_from_server, every_confirmation,
  //                      file_relay (interleaved | one_at_a_time),
  //                      rights_ids (unsigned | signed),
  //                      data_right_lists, chairman_notices
  //   [account NAME]     password (or password_md5), name, user_id, frozen
  //   [conference ID]    name, start, end, creator, password,
  //                      chairman_password, room_size, server, signal_port,
  //                      audio_port, video_port, video_port2, audio_codec,
  //                      aec, agc, ans, vad, size_a, bandwidth, size_b,
  //                      access (ids separated by ","), cluster_mode,
  //                      hidden, locked, online, item.N (N an item position)
  //   [media_server ID]  zone, address, value3, probe_port, media_port,
  //                      value6, load, delay_ms, silent
  //   [member ID]        a simulated member (ID the member id): name, value
  // Booleans are 0 or 1. On failure, error names the line.
  static bool Parse(const std::string& text, SimConfig& out, std::string* error);
  static bool LoadFile(const std::string& path, SimConfig& out, std::string* error);
};

// MD5 (RFC 1321) of the bytes, as 32 lower-case hexadecimal characters.
std::string Md5Hex(const std::string& bytes);

}  // namespace kivsim
