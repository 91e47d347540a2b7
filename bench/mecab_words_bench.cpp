// How fast MecabSplitter reads Japanese prose, per core: a few MB of
// forum prose (UTF-8, folded, faces already spaces) made from a seed, split
// on one thread, timed by the thread's CPU time.
//
//   zunkaro-mecab-bench [MB]    (8 unless given)
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "words/mecab_words.hpp"

namespace {

// Sentences of the kind forum members wrote, in their folded form.
constexpr const char* kSentences[] = {
    "雑談会議室に初めて書き込みます。",
    "よろしくお願いします。",
    "28.8kのモデムを買いました。速いです。",
    "テレホーダイの時間が待ち遠しい。今日は早く帰れそうです。",
    "参加します! 場所は駅前の喫茶店ですね。",
    "PC-98からつないでいます。ログを取るのに時間がかかります。",
    "昨日のオフ会は本当に楽しかったです。また皆さんにお会いしたいと思います。",
    "電話代が高くて親に怒られました。",
    "パソコン通信を始めてもう三年になりますが、こんなに盛り上がった会議室は初めてです。",
    "回線が混んでいて、なかなかアクセスポイントにつながりません。",
    "新しい通信ソフトの使い方がよくわからないので、どなたか教えていただけませんか。",
    "掲示板のログを整理していたら、懐かしい発言がたくさん出てきました。",
    "深夜になると、いつものメンバーがチャットに集まってくる。",
    "このフォーラムのシスオペさんには、いつもお世話になっています。",
    "来月から大学の研究室でインターネットが使えるようになるらしい。",
    "ダウンロードに二時間もかかってしまい、結局途中で切れてしまった。",
    "寒くなってきましたので、皆さんも風邪をひかないように気をつけてください。",
    "See you! また明日。",
    "それは面白い考え方ですね。私も少し調べてみようと思います。",
    "1996年3月31日をもって、このボードは閉鎖されることになりました。",
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 8;
  std::mt19937 random(1995);
  const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  const std::size_t sentences = std::size(kSentences);
  // Messages of one to six lines, each of one to three sentences, now and
  // then a face (spaces) between them.
  std::vector<std::string> messages;
  std::size_t bytes = 0;
  while (static_cast<double>(bytes) < megabytes * 1e6) {
    std::string message;
    for (std::size_t line = 0, lines = 1 + pick(6); line < lines; ++line) {
      for (std::size_t s = 0, n = 1 + pick(3); s < n; ++s) {
        message += kSentences[pick(sentences)];
        if (pick(8) == 0) message += "     ";
      }
      message += '\n';
    }
    bytes += message.size();
    messages.push_back(std::move(message));
  }
  try {
    zunkaro::words::MecabSplitter splitter;
    std::size_t words = 0;
    const double start = CpuSeconds();
    for (const std::string& message : messages) {
      splitter.Split(message, [&](std::string_view) { ++words; });
    }
    const double seconds = CpuSeconds() - start;
    std::printf("%.1f MB of prose, %zu words, %.3f s of CPU: %.2f MB/s per core\n",
                static_cast<double>(bytes) / 1e6, words, seconds, static_cast<double>(bytes) / 1e6 / seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zunkaro-mecab-bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
