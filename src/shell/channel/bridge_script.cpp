#include "shell/channel/bridge_script.hpp"

namespace shell::channel {
namespace {

// Everything the bridge uses is taken when it runs, at document start, before any script of the
// page: a page that later replaces Reflect, Promise, JSON or the handler's postMessage changes nothing
// for the bridge, and nothing the bridge leaves reachable holds the key (`invoke.toString()`
// shows the name `key`, not its value; a `toJSON` the page defines sees [command, args] only, as
// the key is joined to the JSON text afterwards). The Promise a call gives back is the one chained on
// WebKit's own reply, without a second Promise around it. A reply is an error text (a string),
// with which it rejects, or a value wrapped in a one-element array, with which it resolves;
// anything else - WebKit answers `undefined` for a call that the host released without answering -
// leaves it pending on a Promise of its own that nothing ever settles.
constexpr std::string_view kBridgeHead = R"js((function () {
  "use strict";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.qel;
  if (!channel || Object.prototype.hasOwnProperty.call(window, "__QEL__")) {
    return;
  }
  var post = channel.postMessage;
  var apply = Reflect.apply;
  var defineProperty = Object.defineProperty;
  var freeze = Object.freeze;
  var PromiseCtor = Promise;
  var then = Promise.prototype.then;
  var rejected = Promise.reject;
  var isArray = Array.isArray;
  var stringify = JSON.stringify;
  var toText = String;
  var key = ")js";

constexpr std::string_view kBridgeTail = R"js(";
  function never() {}
  function settle(reply) {
    if (typeof reply === "string") {
      throw reply;
    }
    if (isArray(reply) && reply.length === 1) {
      return reply[0];
    }
    return new PromiseCtor(never);
  }
  function fail(error) {
    throw toText(error);
  }
  function invoke(cmd, args) {
    var pending;
    try {
      pending = apply(post, channel, [key + apply(stringify, null, [[cmd, args === undefined ? null : args]])]);
    } catch (error) {
      return apply(rejected, PromiseCtor, [toText(error)]);
    }
    return apply(then, pending, [settle, fail]);
  }
  defineProperty(window, "__QEL__", {
    value: freeze({ invoke: freeze(invoke) }),
    enumerable: false, configurable: false, writable: false
  });
})();
)js";

// The bridge names the handler the host registers.
static_assert(kMessageHandlerName == "qel" &&
              kBridgeHead.find("handlers.qel;") != std::string_view::npos);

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
