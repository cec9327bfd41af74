#include "shell/channel/bridge_script.hpp"

#include "shell/channel/reply_envelope.hpp"

namespace shell::channel {
namespace {

// Everything the bridge uses is taken when it runs, at document start, before any script of the
// page: a page that later replaces Reflect, Promise, JSON, String or the handler's postMessage
// changes nothing for the bridge, and nothing the bridge leaves reachable holds the key
// (`invoke.toString()` shows the name `head`, not its value; a `toJSON` the page defines sees
// [command, args] only, as the key is joined to the JSON text afterwards).
//
// Each call carries, after the key, the origin of the document the bridge was injected into as
// its address gives it and as the document has it (`self.origin`, opaque under a CSP sandbox
// whose address is still the site's), both read before any script of the page ran; the host
// drops a call whose document is not the one the window holds, or whose origin is opaque.
//
// No page script may observe or change an answer through what it can still reach:
//   - `then` is the one taken at start, and WebKit's Promise gets an own `constructor` of
//     undefined, so `then` makes its result with the engine's own Promise and looks up no species
//     (neither `Promise.prototype.constructor` nor `Promise[Symbol.species]`);
//   - the reply is a string, so neither the engine's resolution of WebKit's Promise nor the
//     bridge's looks up a `then` (on Object.prototype, Array.prototype or what lies behind them);
//     its first character is read as the string's own, after a length check;
//   - a value is parsed with the JSON.parse taken at start and reaches the page through a
//     thenable of the bridge's, which gives the value an own `then` of undefined for the one
//     moment the engine looks it up, so no prototype the page can change is asked;
//   - a dropped call (WebKit answers `undefined`) is resolved with a frozen thenable whose `then`
//     never calls back, so nothing settles it;
//   - every property descriptor and thenable of the bridge has no prototype.
constexpr std::string_view kBridgeHead = R"js((function () {
  "use strict";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.qel;
  if (!channel || Object.prototype.hasOwnProperty.call(window, "__QEL__")) {
    return;
  }
  // Each built-in is bound to Function.prototype.call once, so a call needs neither
  // Reflect.apply's argument arrays nor any lookup on the page's prototypes.
  var uncurry = Function.prototype.bind.bind(Function.prototype.call);
  var postTo = uncurry(channel.postMessage);
  var thenOf = uncurry(Promise.prototype.then);
  var sliceOf = uncurry(String.prototype.slice);
  var rejectWith = uncurry(Promise.reject);
  var defineProperty = Reflect.defineProperty;
  var deleteProperty = Reflect.deleteProperty;
  var freeze = Object.freeze;
  var PromiseCtor = Promise;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var toText = String;
  var noSpecies = freeze({ __proto__: null, value: undefined });
  var ownThen = freeze({ __proto__: null, value: undefined, configurable: true });
  var head = ")js";

constexpr std::string_view kBridgeTail = R"js(" + location.origin + " " + self.origin + " ";
  function never() {}
  var forever = freeze({ __proto__: null, then: never });
  function deliver(value) {
    if (value === null || typeof value !== "object") {
      return value;
    }
    return {
      __proto__: null,
      then: function (resolve) {
        defineProperty(value, "then", ownThen);
        resolve(value);
        deleteProperty(value, "then");
      }
    };
  }
  function settle(reply) {
    if (typeof reply !== "string") {
      return forever;
    }
    if (reply.length !== 0) {
      var tag = reply[0];
      if (tag === "\x01") {
        return deliver(parse(sliceOf(reply, 1)));
      }
      if (tag === "\x02") {
        throw sliceOf(reply, 1);
      }
    }
    throw reply;
  }
  function fail(error) {
    throw toText(error);
  }
  function invoke(cmd, args) {
    var pending;
    try {
      pending = postTo(channel, head + stringify([cmd, args === undefined ? null : args]));
    } catch (error) {
      return rejectWith(PromiseCtor, toText(error));
    }
    defineProperty(pending, "constructor", noSpecies);
    return thenOf(pending, settle, fail);
  }
  defineProperty(window, "__QEL__", {
    __proto__: null,
    value: freeze({ invoke: freeze(invoke) }),
    enumerable: false, configurable: false, writable: false
  });
})();
)js";

// The bridge names the handler the host registers.
static_assert(kMessageHandlerName == "qel" &&
              kBridgeHead.find("handlers.qel;") != std::string_view::npos);
// The bridge reads the reply's first character as the host writes it.
static_assert(kValueReplyTag == '\x01' && kErrorReplyTag == '\x02' &&
              kBridgeTail.find(R"(tag === "\x01")") != std::string_view::npos &&
              kBridgeTail.find(R"(tag === "\x02")") != std::string_view::npos);

}  // namespace

std::string initialisation_script(const InvokeKey& key, PrototypeFreezing freezing) {
    std::string script;
    if (freezing == PrototypeFreezing::Yes) {
        script.append(kPrototypeFreezingStatement).append(";\n");
    }
    // The key is 32 hex digits: nothing in it needs escaping inside a JavaScript string.
    script.append(kBridgeHead).append(key.text()).append(kBridgeTail);
    return script;
}

std::vector<std::string> page_scripts(const InvokeKey& key, PrototypeFreezing freezing,
                                      const std::optional<std::vector<std::string>>& global_scripts) {
    std::vector<std::string> scripts{initialisation_script(key, freezing)};
    if (global_scripts) {
        scripts.insert(scripts.end(), global_scripts->begin(), global_scripts->end());
    }
    return scripts;
}

}  // namespace shell::channel
